// qm-art: renders the game's SVG art into the streaming assets (atlases, backgrounds, thumbnails,
// sprite sets and a contact sheet for review); a broken source fails with its file's name.
#include <iostream>
#include <string>
#include <vector>

#include "art_build.h"

int main(int argc, char** argv) {
  if (argc < 5 || std::string(argv[1]) != "build") {
    std::cerr << "usage: qm-art build <art dir> <tables dir> <assets dir> [contact sheet png] [--jobs N]\n";
    return 2;
  }
  qmart::BuildOptions options;
  options.artDir = argv[2];
  options.tablesDir = argv[3];
  options.assetsDir = argv[4];
  for (int i = 5; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--jobs" && i + 1 < argc) {
      options.jobs = std::max(1, std::atoi(argv[++i]));
    } else {
      options.contactSheet = arg;
    }
  }
  std::vector<std::string> errors;
  if (!qmart::BuildArt(options, &errors)) {
    for (const auto& e : errors) std::cerr << "qm-art: " << e << "\n";
    return 1;
  }
  return 0;
}
