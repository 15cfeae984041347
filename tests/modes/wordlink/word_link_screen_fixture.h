#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/event_manager.h"
#include "core/scene_events.h"
#include "core/ui_manager.h"
#include "data/base_puzzle_model.h"
#include "modes/wordlink/main_connect_puzzle_dialog.h"
#include "modes/wordlink/main_cross_puzzle_dialog.h"
#include "modes/wordlink/select_area_view.h"
#include "modes/wordlink/rules/word_link_levels.h"
#include "modes/wordlink/word_link_screens.h"
#include "screens/screens_fixture.h"

namespace qmtest {

// The word-link screens over the screens' world: levels and a word list of the test's choosing,
// settlement requests and sounds recorded. The mode records start fresh in every test.
class WordLinkScreenTest : public ScreensTest {
 protected:
  explicit WordLinkScreenTest(std::map<int, int> tuning = {}) : ScreensTest(std::move(tuning)) {
    WordLinkLevels::Reset();
    WordLinkScreens::Register();
    BasePuzzleModel::SetWordLookup([this](const std::string& w) { return words.count(w) != 0; });
    GameDialogBase::SetSoundPlayer([this](const std::string& sound, float) {
      sounds.push_back(sound);
      return true;
    });
    listeners.push_back(EventManager::Instance()->Listen<SceneEvents::SwitchToSettlementDialog>(
        [this](const SceneEvents::SwitchToSettlementDialog& e) {
          clears.push_back({e.puzzleType, e.level, e.firstPass, e.combo});
        }));
  }
  ~WordLinkScreenTest() override {
    BasePuzzleModel::SetWordLookup(nullptr);
    GameDialogBase::SetSoundPlayer(nullptr);
    WordLinkLevels::Reset();
  }

  template <class Dialog>
  Dialog* Open(int level = 1) {
    auto* dialog = UIManager::Instance()->PushDialog<Dialog>(Dialog::TEMPLATE_NAME);
    EXPECT_NE(dialog, nullptr);
    if (!dialog) return nullptr;
    dialog->Init(level, engine::Color{0.23f, 0.65f, 0.94f, 1}, 0);
    StepSeconds(1.0);
    return dialog;
  }

  // A drag over these wheel letters (by their place in the level's letters), one frame per point.
  void DragLetters(SelectAreaView* wheel, const std::vector<int>& letters) {
    std::vector<engine::Vector2> points;
    const auto views = wheel->LetterViews();
    for (int i : letters) points.push_back(UIDriver::CenterOf(views.at(static_cast<std::size_t>(i))->gameObject()));
    driver.Drag(points);
  }
  // The app paused and resumed (the screens save their snapshot on the pause).
  static void Pause() {
    engine::Engine::Get().SetPaused(true);
    engine::Engine::Get().SetPaused(false);
  }
  int Count(const std::string& sound) const {
    return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound));
  }

  std::set<std::string> words;
  std::vector<std::string> sounds;
  struct Clear {
    PuzzleType type;
    int level;
    bool firstPass;
    int combo;
  };
  std::vector<Clear> clears;
};

}  // namespace qmtest
