/*
 * Opens the Cross and Connect screens in a window and captures them in states worth a look: a word
 * already found with a second drag still held, the coin guide, and the video slot. Each test makes
 * its ShotWindow first and skips where there is none, then loads layers, levels and words before
 * opening a dialog. A capture is only checked for looking drawn; judging the picture is left to a
 * person. Both tests show Cross, clear the dialogs and go on to Connect.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/ui/screen.h"
#include "support/shot_window.h"
#include "ui/common_top_layer.h"
#include "ui/guide_layer.h"
#include "ui/guide_layer_template.h"
#include "word_link_screen_fixture.h"

namespace {

using Json = Nivra::Json;

// The Cross and Connect screens in the game window under the top bar, mid-drag and after a word,
// written to shots/wordlink/ in the build folder to be looked at.
class WordLinkScreensWindowTest : public qmtest::WordLinkScreenTest {
 protected:
  // Puts the engine and the 1080 x 1920 screen size back, so later tests in the same process do
  // not inherit this setup. It runs before the base fixture's destructor, which therefore clears
  // the word lookup and sound player after the engine reset.
  ~WordLinkScreensWindowTest() override {
    engine::Engine::Get().Reset();
    engine::Screen::SetSize(1080, 1920);
  }
};

TEST_F(WordLinkScreensWindowTest, ScreenshotsOfCrossAndConnectMidDragAndAfterAWord) {
  qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("wordlink"), [this] { Step(); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);
  CommonTopLayer::Load();
  words = {"STONE", "NOTES", "ONSET", "TONES", "NEST", "NOTE", "TONE", "ONES", "SENT", "TEN", "NET", "SON"};

  // S T O N E       STONE across, SON, TEN and NEST down; the wheel holds S T O N E.
  // O . . E .
  // N . . S .
  // . . . T .
  WordLinkLevels::SetLevels(
      PuzzleType::MainCross,
      {Json{{"letters", "STONE"}, {"w", 5}, {"h", 4}, {"answers", {"0:0:0:STONE:0", "0:0:1:SON:1", "3:0:1:NEST:0"}}}});
  MainCrossPuzzleDialog* cross = Open<MainCrossPuzzleDialog>(1);
  ASSERT_NE(cross, nullptr);
  SelectAreaView* wheel = cross->PuzzleView()->selectAreaView.Get();
  DragLetters(wheel, {0, 1, 2, 3, 4});
  StepSeconds(1.5);
  const auto views = wheel->LetterViews();
  // Pressing without releasing keeps the drag alive for the shot. Places 3, 4 and 0 of STONE are
  // N, E and S, the start of NEST; NES is not in `words`, so the release afterwards completes no
  // answer.
  driver.Press(qmtest::UIDriver::CenterOf(views[3]->gameObject()));
  driver.MoveTo(qmtest::UIDriver::CenterOf(views[4]->gameObject()));
  driver.MoveTo(qmtest::UIDriver::CenterOf(views[0]->gameObject()));
  Step(10);
  qmtest::WindowCapture crossShot;
  ASSERT_TRUE(shots.Take("cross_mid_drag", crossShot));
  EXPECT_TRUE(qmtest::LooksDrawn(crossShot, 20));
  driver.Release(qmtest::UIDriver::CenterOf(views[0]->gameObject()));
  StepSeconds(1.0);

  // `cross` and `views` belong to the dialog cleared here and are not used again; `wheel` is
  // pointed at the Connect screen's wheel before the next drag.
  UIManager::Instance()->ClearAllDialogs(false);
  Step(2);
  WordLinkLevels::SetLevels(
      PuzzleType::MainConnect,
      {Json{{"letters", "stone"}, {"answers", {"ten:0", "net:1", "son:0", "note:0", "nest:0", "stone:0"}}}});
  MainConnectPuzzleDialog* connect = Open<MainConnectPuzzleDialog>(1);
  ASSERT_NE(connect, nullptr);
  wheel = connect->PuzzleView()->selectAreaView.Get();
  DragLetters(wheel, {1, 4, 3});  // TEN
  StepSeconds(1.5);
  const auto letters = wheel->LetterViews();
  // S and O, the start of SON, are held for the shot in the same way.
  driver.Press(qmtest::UIDriver::CenterOf(letters[0]->gameObject()));
  driver.MoveTo(qmtest::UIDriver::CenterOf(letters[2]->gameObject()));
  Step(10);
  qmtest::WindowCapture connectShot;
  ASSERT_TRUE(shots.Take("connect_mid_drag", connectShot));
  EXPECT_TRUE(qmtest::LooksDrawn(connectShot, 20));
  driver.Release(qmtest::UIDriver::CenterOf(letters[2]->gameObject()));
}

TEST_F(WordLinkScreensWindowTest, ScreenshotsOfTheCrossCoinGuideAndTheConnectVideoSlot) {
  qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("wordlink"), [this] { Step(); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);
  CommonTopLayer::Load();
  // The template is registered before the guide layer loads, and tuning and ads are set up before
  // a dialog opens, since the guide and the video slot are expected as soon as Open returns.
  GuideLayerTemplate::Register();
  GuideLayer::Load();
  LoadTuning({{LEVEL_RV_COIN, 25}});
  StartAds();
  words = {"STONE", "SON", "NEST", "TEN", "NET", "NOTE"};
  WordLinkLevels::SetLevels(
      PuzzleType::MainCross,
      {Json{{"letters", "STONE"}, {"w", 5}, {"h", 4}, {"answers", {"0:0:0:STONE:0", "0:0:1:SON:0", "3:0:1:NEST:1"}}}});
  ASSERT_NE(Open<MainCrossPuzzleDialog>(1), nullptr);
  ASSERT_TRUE(GuideLayer::IsShowing());
  qmtest::WindowCapture guideShot;
  ASSERT_TRUE(shots.Take("cross_coin_guide", guideShot));
  EXPECT_TRUE(qmtest::LooksDrawn(guideShot, 20));

  UIManager::Instance()->ClearAllDialogs(false);
  Step(2);
  WordLinkLevels::SetLevels(PuzzleType::MainConnect,
                            {Json{{"letters", "stone"}, {"answers", {"ten:0", "net:0", "note:0"}}}});
  MainConnectPuzzleDialog* connect = Open<MainConnectPuzzleDialog>(1);
  ASSERT_NE(connect, nullptr);
  ASSERT_TRUE(connect->IsRvSlotShowing());
  qmtest::WindowCapture slotShot;
  ASSERT_TRUE(shots.Take("connect_video_slot", slotShot));
  EXPECT_TRUE(qmtest::LooksDrawn(slotShot, 20));
}

}  // namespace
