// The Cross and Connect screens over the level files the build ships, read through the resource
// path the game uses, so that a change of the level form breaks here.

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/storage.h"
#include "engine/ui/screen.h"
#include "support/shot_window.h"
#include "ui/common_top_layer.h"
#include "word_link_screen_fixture.h"

namespace {

class ShippedWordLinkLevelsTest : public qmtest::WordLinkScreenTest {
 protected:
  ShippedWordLinkLevelsTest() : saved_(engine::Storage::StreamingAssetsPath()) {
    engine::Storage::SetStreamingAssetsPath(QM_ASSETS_DIR);
  }
  ~ShippedWordLinkLevelsTest() override { engine::Storage::SetStreamingAssetsPath(saved_); }

  // The drag that spells `word` on the wheel: each letter at its first place not linked yet.
  static std::vector<int> WheelPlaces(const std::string& letters, const std::string& word) {
    std::vector<int> places;
    std::vector<bool> taken(letters.size(), false);
    for (char c : word) {
      for (std::size_t i = 0; i < letters.size(); ++i) {
        if (taken[i] || letters[i] != c) continue;
        taken[i] = true;
        places.push_back(static_cast<int>(i));
        break;
      }
    }
    EXPECT_EQ(places.size(), word.size()) << "the wheel " << letters << " cannot spell " << word;
    return places;
  }

  // Opens level 1 of the mode and spells every answer over the wheel, as a player would, until the
  // level-clear request; `clearSeconds` covers the screen's closing steps.
  template <class Dialog>
  void PlayFirstLevel(PuzzleType type, typename Dialog::State finish, double clearSeconds) {
    ASSERT_EQ(WordLinkLevels::LevelCount(type), 60);
    Dialog* d = Open<Dialog>(1);
    ASSERT_NE(d, nullptr);
    ASSERT_GE(d->PuzzleData()->Answers().size(), 2u);
    // No guide stands over the first level.
    ASSERT_EQ(d->GetState(), Dialog::State::Play);
    const std::string letters = d->PuzzleData()->Letters();
    for (const auto& answer : d->PuzzleData()->Answers()) {
      DragLetters(d->PuzzleView()->selectAreaView.Get(), WheelPlaces(letters, answer.Word()));
      EXPECT_TRUE(d->Model()->IsAnswerFilled(answer)) << answer.Word();
      StepSeconds(1.5);
    }
    EXPECT_EQ(d->GetState(), finish);
    StepSeconds(clearSeconds);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].type, type);
    EXPECT_EQ(clears[0].level, 1);
  }

  std::filesystem::path saved_;
};

TEST_F(ShippedWordLinkLevelsTest, FirstCrossLevelPlaysToItsClear) {
  PlayFirstLevel<MainCrossPuzzleDialog>(PuzzleType::MainCross, BaseCrossPuzzleDialog::State::Finish, 6.0);
}

TEST_F(ShippedWordLinkLevelsTest, FirstConnectLevelPlaysToItsClear) {
  PlayFirstLevel<MainConnectPuzzleDialog>(PuzzleType::MainConnect, BaseConnectPuzzleDialog::State::Finish, 3.0);
}

// The largest boards shipped and the first coin answer, in the game window under
// the top bar, written to shots/wordlink/ in the build folder to be looked at.
class ShippedWordLinkLevelsWindowTest : public ShippedWordLinkLevelsTest {
 protected:
  ~ShippedWordLinkLevelsWindowTest() override {
    engine::Engine::Get().Reset();
    engine::Screen::SetSize(1080, 1920);
  }
  template <class Dialog>
  void Shoot(qmtest::ShotWindow& shots, int level, const std::string& name) {
    UIManager::Instance()->ClearAllDialogs(false);
    Step(2);
    ASSERT_NE(Open<Dialog>(level), nullptr);
    StepSeconds(1.0);
    qmtest::WindowCapture shot;
    ASSERT_TRUE(shots.Take(name, shot));
    EXPECT_TRUE(qmtest::LooksDrawn(shot, 20));
  }
};

TEST_F(ShippedWordLinkLevelsWindowTest, ScreenshotsOfTheLastLevelsAndTheFirstCoinAnswer) {
  qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("wordlink"), [this] { Step(); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);
  CommonTopLayer::Load();
  Shoot<MainCrossPuzzleDialog>(shots, 60, "cross_level_60");
  Shoot<MainConnectPuzzleDialog>(shots, 60, "connect_level_60");
  Shoot<MainCrossPuzzleDialog>(shots, 3, "cross_level_3_coin_answer");
}

}  // namespace
