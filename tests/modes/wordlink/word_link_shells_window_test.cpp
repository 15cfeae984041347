/*
 * Opens three word-link screens in turn by sending global scene events, lets game time run until
 * each is at rest, and captures it from a window. Before each capture a cast of the top dialog
 * proves that the event opened the expected screen. The steps share one scene, so their order
 * matters: SceneLogic and the level tables come before the first event, and the help page is
 * opened while the map is up.
 */
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/ui/screen.h"
#include "modes/wordlink/word_link_shells.h"
#include "runtime/scene_logic.h"
#include "support/shot_window.h"
#include "ui/common_top_layer.h"
#include "word_link_screen_fixture.h"

namespace {

using Json = Nivra::Json;

// A Cross level-clear screen at rest after a first clear, the Connect map opened on a level and
// the Connect how-to-play page over it, in the game window under the top bar; written to
// shots/wordlink_shells/ in the build folder to be looked at.
class WordLinkShellsWindowTest : public qmtest::WordLinkScreenTest {
 protected:
  // Puts the screen size back to 1080 x 1920 after the engine reset, so that the window's size
  // does not carry over into later tests.
  ~WordLinkShellsWindowTest() override {
    engine::Engine::Get().Reset();
    engine::Screen::SetSize(1080, 1920);
  }
};

TEST_F(WordLinkShellsWindowTest, ScreenshotsOfACrossLevelClearTheConnectMapAndItsHowToPlay) {
  qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("wordlink_shells"), [this] { Step(); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);
  CommonTopLayer::Load();
  runtime->AddLogic<SceneLogic>();
  // The answers share the T: CAT runs along the top row from (0,0), and TO goes down from (2,0),
  // which fills the 3 x 2 board's last column.
  const Json level{{"letters", "CATO"}, {"w", 3}, {"h", 2}, {"answers", {"0:0:0:CAT:0", "2:0:1:TO:0"}}};
  WordLinkLevels::SetLevels(PuzzleType::MainCross, std::vector<Json>(40, level));
  WordLinkLevels::SetLevels(PuzzleType::MainConnect,
                            std::vector<Json>(120, Json{{"letters", "tone"}, {"answers", {"one:0"}}}));

  EventManager::GlobalSend(SceneEvents::SwitchToSettlementDialog::Create(PuzzleType::MainCross, 7, true, 0));
  StepSeconds(6.0);
  auto* clear = dynamic_cast<MainCrossSettlementDialog*>(UIManager::Instance()->GetTop());
  ASSERT_NE(clear, nullptr);
  ASSERT_TRUE(clear->EnterAnimFinished());
  qmtest::WindowCapture clearShot;
  ASSERT_TRUE(shots.Take("cross_level_clear", clearShot));
  EXPECT_TRUE(qmtest::LooksDrawn(clearShot, 20));

  // Level 57 is unlocked before the map is asked to open on it.
  WordLinkLevels::GetRecord(PuzzleType::MainConnect)->UnlockTill(57, 0);
  EventManager::GlobalSend(SceneEvents::SwitchToMapDialog::Create(PuzzleType::MainConnect, 57));
  StepSeconds(1.0);
  ASSERT_NE(dynamic_cast<MainConnectMapDialog*>(UIManager::Instance()->GetTop()), nullptr);
  qmtest::WindowCapture mapShot;
  ASSERT_TRUE(shots.Take("connect_map", mapShot));
  EXPECT_TRUE(qmtest::LooksDrawn(mapShot, 20));

  EventManager::GlobalSend(SceneEvents::OpenHowToPlayDialog::Create(PuzzleType::MainConnect));
  StepSeconds(1.0);
  ASSERT_NE(dynamic_cast<MainConnectHowToPlayDialog*>(UIManager::Instance()->GetTop()), nullptr);
  qmtest::WindowCapture helpShot;
  ASSERT_TRUE(shots.Take("connect_how_to_play", helpShot));
  EXPECT_TRUE(qmtest::LooksDrawn(helpShot, 20));
}

}  // namespace
