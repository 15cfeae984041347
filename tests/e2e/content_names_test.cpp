#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "core/dialog_view_base.h"
#include "data/puzzle_manager.h"
#include "data/stack_binary_levels_data.h"
#include "e2e/game_fixture.h"
#include "engine/render/sprite_atlas.h"
#include "engine/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "modes/spell/base_spell_puzzle_dialog.h"
#include "screens/base/base_puzzle_dialog.h"
#include "support/log_recorder.h"

namespace {

namespace fs = std::filesystem;

// Every sprite a template names and every clip the code plays exist in the built assets: a
// missing sprite shows the magenta placeholder, a missing clip plays nothing.
class ContentNamesTest : public qmtest::GameTest {};

TEST_F(ContentNamesTest, EveryRegisteredTemplateNamesOnlySpritesTheAtlasesHold) {
  Boot();
  ASSERT_GT(StepToHall(), 0);
  const std::vector<std::string> paths = engine::Resources::TemplatePaths();
  ASSERT_GT(paths.size(), 50u);

  // Built under an inactive canvas, so no screen wakes and starts its logic.
  engine::GameObject* holder = engine::Canvas::CreateCanvasObject("TemplateHolder", 0);
  holder->SetActive(false);
  qmtest::LogRecorder log;
  std::string missing;
  for (const std::string& path : paths) {
    log.Clear();
    engine::GameObject* made = engine::Resources::Instantiate(path, holder->transform());
    if (!made) continue;
    for (engine::Image* image : made->GetComponentsInChildren<engine::Image>(true)) {
      if (image->sprite() && image->sprite() == engine::SpriteAtlas::Placeholder()) {
        missing += "\n  " + path + ": " + image->gameObject()->Path();
      }
    }
    for (const auto& [level, line] : log.Lines()) {
      if (line.find("not found") != std::string::npos) missing += "\n  " + path + ": " + line;
    }
    engine::DestroyImmediate(made);
  }
  engine::DestroyImmediate(holder);
  EXPECT_TRUE(missing.empty()) << "sprites the atlases lack:" << missing;
}

// The clip names of the code: literal names handed to the players, the named constants, the
// dialogs' open and close sounds, and the names made at run time (the rising hover of a line of
// each length a shipped level allows, the praise voices, the spelling screen's letters).
std::set<std::string> SoundNamesOfTheCode() {
  std::set<std::string> names;
  const std::regex literal(
      R"re(\b(PlaySound|PlayWordLinkSound|PlayVoice|PlayMusic|PlayBGM)\(\s*"([A-Za-z0-9_]+)"\s*[,)])re");
  const std::regex hint(R"re(\bBeginHintPress\(\s*\d+\s*,\s*"([A-Za-z0-9_]+)")re");
  const std::regex constant(R"re(_SOUND\s*=\s*"([A-Za-z0-9_]+)")re");
  const std::regex returned(R"re(Sound\(\) const override \{ return "([A-Za-z0-9_]+)")re");
  const std::regex viewSound(R"re(\b(openSound|closeSound)\s*=\s*"([A-Za-z0-9_]+)")re");
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(QM_SOURCE_DIR) / "src")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string source = text.str();
    for (const auto* re : {&literal, &viewSound}) {
      for (std::sregex_iterator it(source.begin(), source.end(), *re), end; it != end; ++it) names.insert((*it)[2]);
    }
    for (const auto* re : {&constant, &returned, &hint}) {
      for (std::sregex_iterator it(source.begin(), source.end(), *re), end; it != end; ++it) names.insert((*it)[1]);
    }
  }
  DialogViewBase defaults;
  names.insert(defaults.openSound);
  names.insert(defaults.closeSound);
  for (const char* s : BaseSpellPuzzleDialog::LetterSelectSounds) names.insert(s);
  for (int i = 0; i < 32; ++i) {
    names.insert(BasePuzzleDialog::EncourageVoiceName(i, true));
    names.insert(BasePuzzleDialog::EncourageVoiceName(i, false));
  }
  return names;
}

TEST_F(ContentNamesTest, EverySoundTheCodeNamesIsABuiltClip) {
  std::set<std::string> names = SoundNamesOfTheCode();
  ASSERT_GT(names.size(), 40u);
  Boot();
  ASSERT_GT(StepToHall(), 0);
  std::size_t longest = 0;
  const int count = static_cast<int>(PuzzleManager::Instance()->LevelCount());
  for (int id = 1; id <= count; ++id) {
    const auto* level = PuzzleManager::Instance()->GetBinaryLevelData(PuzzleType::MainStack, id);
    if (!level) continue;
    longest = std::max(longest, static_cast<std::size_t>(std::max(level->maxCols, 0)));
    for (const std::string& a : level->answers) longest = std::max(longest, a.size());
  }
  ASSERT_GT(longest, 3u);
  for (std::size_t n = 0; n < longest; ++n) names.insert("e_crush_word_hover_" + std::to_string(n));

  std::string missing;
  for (const std::string& name : names) {
    if (!fs::exists(fs::path(QM_ASSETS_DIR) / "Audio" / (name + ".wav"))) missing += " " + name;
  }
  EXPECT_TRUE(missing.empty()) << "clips the code plays but the assets lack:" << missing;
}

}  // namespace
