#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace qmart {

struct BuildOptions {
  std::filesystem::path artDir;     // content/art
  std::filesystem::path tablesDir;  // content/tables: the background and avatar tables to cover
  std::filesystem::path assetsDir;  // the streaming assets
  std::filesystem::path contactSheet;
  int maxAtlasSize = 2048;
  double backgroundScale = 1.0;
  int thumbWidth = 240;
  int jobs = 4;
};

// Renders content/art into the streaming assets: "Sprites/<atlas>.json" + ".png" for each folder of
// art/sprites, "Backgrounds/<name>.png" and "Textures/Thumbs/<name>.png" for each of art/backgrounds,
// the sets "Resources/Scriptables/Avatars", "Stars" and "Themes" from art/sets.json, the style sheet
// as "Sprites/style.json", and the contact sheet. Every problem is reported (each message begins with
// the file it concerns) and then nothing is written; answers whether the build succeeded.
bool BuildArt(const BuildOptions& options, std::vector<std::string>* errors);

}  // namespace qmart
