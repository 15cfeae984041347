/*
 * Checks which addresses may be opened and how the opener is started. The address check is first
 * called directly, then OpenURL runs with a launcher that records its argument list, and at last
 * with a real process: a script named xdg-open that is found through PATH.
 */
#include "engine/open_url.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "support/log_recorder.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

TEST(OpenUrl, OnlyHttpAddressesWithAHostAreOpenable) {
  struct Case {
    const char* url;
    bool ok;
  } cases[] = {
      {"https://quillmoor.example/faq", true},
      {"HTTP://quillmoor.example", true},
      {"https://quillmoor.example/a?b=c#d", true},
      {"", false},
      {"https://", false},
      {"https:///path", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"--help", false},
      {"ftp://quillmoor.example", false},
      {"https://quillmoor.example/a b", false},
      {"https://quillmoor.example/\n--x", false},
      {" https://quillmoor.example", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsOpenableUrl(c.url), c.ok) << c.url;
}

TEST(OpenUrl, RefusedAddressIsLoggedAndNeverReachesTheOpener) {
  int launches = 0;
  std::vector<std::string> seen;
  SetUrlLauncher([&](const std::vector<std::string>& argv) {
    ++launches;
    seen = argv;
    return true;
  });
  qmtest::LogRecorder logs;
  EXPECT_FALSE(OpenURL("file:///home/player/.ssh/id_rsa"));
  EXPECT_EQ(launches, 0);
  EXPECT_TRUE(logs.Contains("refused"));
  EXPECT_TRUE(OpenURL("https://quillmoor.example/privacy"));
  EXPECT_EQ(seen, (std::vector<std::string>{"xdg-open", "https://quillmoor.example/privacy"}));
  // The launcher refers to this test's locals, so it has to be taken out before they go.
  SetUrlLauncher({});
}

TEST(OpenUrl, StartsTheOpenerFromPathWithTheAddressAsItsOnlyArgument) {
  // A stand-in opener records its arguments; the address carries shell syntax that must stay text.
  qmtest::TempDir dir;
  const auto out = dir.Path() / "args.txt";
  const auto opener = dir.Path() / "xdg-open";
  {
    // The inner scope closes the stream, so the script is complete before it is started.
    std::ofstream script(opener);
    // The script writes under a temporary name and renames the file at the end, so the wait below
    // cannot find args.txt half written.
    script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << out.string() << ".tmp\"\nmv \""
           << out.string() << ".tmp\" \"" << out.string() << "\"\n";
  }
  chmod(opener.c_str(), 0755);
  const char* oldPath = std::getenv("PATH");
  std::string saved = oldPath ? oldPath : "";
  // The folder comes first so that this xdg-open wins over an installed one; the others stay for
  // mv.
  setenv("PATH", (dir.Path().string() + ":/usr/bin:/bin").c_str(), 1);
  const std::string url = "https://quillmoor.example/?q=$(touch%20x);echo`id`";
  EXPECT_TRUE(OpenURL(url));
  setenv("PATH", saved.c_str(), 1);
  // OpenURL does not wait for the opener to finish, so the file is polled for, 500 times 10 ms or
  // about five seconds at most.
  for (int i = 0; i < 500 && !std::filesystem::exists(out); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(out);
  std::string line, all;
  while (std::getline(in, line)) all += line + "\n";
  // A single line means a single argument, and the shell syntax in it came through unexpanded.
  EXPECT_EQ(all, url + "\n");
}

}  // namespace
}  // namespace engine
