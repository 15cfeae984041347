// The layers of src/ each build as a library that links only the layers below it, but every layer
// sees the whole source tree: an include that points up (or across, between the screens) compiles
// and then fails to link, or links by accident through another target. This walks every source
// and holds each include to what its layer may use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each layer and the layers it may include, besides itself.
const std::map<std::string, std::set<std::string>>& Allowed() {
  static const std::map<std::string, std::set<std::string>> allowed = [] {
    std::map<std::string, std::set<std::string>> a;
    a["engine"] = {};
    a["framework"] = {"engine"};
    a["core"] = {"engine", "framework"};
    a["platform"] = {"engine", "framework", "core"};
    a["data"] = {"engine", "framework", "core", "platform"};
    a["runtime"] = {"engine", "framework", "core", "platform", "data"};
    a["ui"] = {"engine", "framework", "core", "platform", "data", "runtime"};
    a["screens/base"] = {"engine", "framework", "core", "platform", "data", "runtime", "ui"};
    a["screens/meta"] = a["screens/base"];
    a["screens/stack"] = a["screens/base"];
    a["screens/stack"].insert("screens/base");
    // The modes' rules stand on the data alone: no screen, no runtime service.
    a["modes/wordlink/rules"] = {"engine", "framework", "core", "platform", "data"};
    a["modes/spell/rules"] = a["modes/wordlink/rules"];
    a["modes/spell/rules"].insert("modes/wordlink/rules");
    a["modes/wordlink"] = a["screens/stack"];
    a["modes/wordlink"].insert({"screens/stack", "modes/wordlink/rules"});
    a["modes/spell"] = a["screens/stack"];
    a["modes/spell"].insert({"screens/stack", "modes/spell/rules", "modes/wordlink/rules"});
    a["app"] = a["modes/wordlink"];
    a["app"].insert({"screens/meta", "modes/wordlink", "modes/spell", "modes/spell/rules"});
    return a;
  }();
  return allowed;
}

// The layer a path below src/ belongs to ("screens/meta/x.h" -> "screens/meta"), or "".
std::string LayerOf(const std::string& path) {
  std::string best;
  for (const auto& [layer, _] : Allowed()) {
    if (path.rfind(layer + "/", 0) == 0 && layer.size() > best.size()) best = layer;
  }
  return best;
}

TEST(LayerIncludes, NoSourceIncludesALayerItsLayerDoesNotLink) {
  const fs::path src = fs::path(QM_SOURCE_DIR) / "src";
  const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<std::string> wrong;
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    const std::string ext = entry.path().extension().string();
    if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
    const std::string rel = fs::relative(entry.path(), src).generic_string();
    const std::string layer = LayerOf(rel);
    ASSERT_FALSE(layer.empty()) << rel << " lies in no layer";
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string target = LayerOf(m[1].str());
      if (target.empty() || target == layer || Allowed().at(layer).count(target)) continue;
      wrong.push_back(rel + ":" + std::to_string(number) + " (" + layer + ") includes " + m[1].str());
    }
  }
  EXPECT_GT(files, 100);
  std::string list;
  for (const auto& w : wrong) list += "\n  " + w;
  EXPECT_TRUE(wrong.empty()) << "includes past the layer order:" << list;
}

}  // namespace
