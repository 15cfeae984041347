/*
 * Opens the game menu and the how-to-play page on the dialog stack and taps their buttons as a
 * player would. Events sent by the menu are caught by the fixture's probe and written to a log as
 * short strings, so a test can compare both what was asked for and when. The top bar's state is
 * read alongside, since an open page hides the bar and its closing must bring back the state
 * beneath.
 */
#include "screens/stack/game_menu_dialog.h"

#include <gtest/gtest.h>

#include "engine/render/sprite_atlas.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "screens/base/base_how_to_play_dialog.h"
#include "stack_screen_fixture.h"

namespace {

class GameMenuDialogTest : public qmtest::StackScreenTest {
 protected:
  GameMenuDialogTest() {
    // The puzzle type is logged as its enum number: MainStack reads 0 and MainCross 1, so "map 1
    // 17" is the cross map at level 17.
    probe->Listen<SceneEvents::SwitchToMapDialog>([this](const SceneEvents::SwitchToMapDialog& e) {
      log.push_back("map " + std::to_string(static_cast<int>(e.puzzleType)) + " " + std::to_string(e.level));
    });
    probe->Listen<SceneEvents::OpenHowToPlayDialog>([this](const SceneEvents::OpenHowToPlayDialog& e) {
      log.push_back("help " + std::to_string(static_cast<int>(e.puzzleType)));
      // The page pushes its own hidden state while the menu's is still on the stack.
      EXPECT_EQ(TopBarState(), 0);
    });
    probe->Listen<SceneEvents::OpenSettingDialog>([this](const auto&) { log.push_back("settings"); });
    probe->Listen<SceneEvents::SwitchToGameHallDialog>([this](const auto&) { log.push_back("hall"); });
  }
  GameMenuDialog* OpenMenu(PuzzleType type, int level) {
    auto* opened = UIManager::Instance()->PushDialog<GameMenuDialog>(GameMenuDialog::TEMPLATE_NAME);
    // EXPECT and a plain return, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_NE(opened, nullptr);
    if (!opened) return nullptr;
    // Pushing alone does not tell the menu its mode and level; the routed event carries them, so
    // it is delivered by hand.
    opened->OnSceneRouted(*SceneEvents::OpenGameMenuDialog::Create(type, level));
    menu = opened;
    Step(30);
    return opened;
  }
  // Turns false once the menu is destroyed, so tests can ask whether it has closed without
  // touching a dead pointer.
  engine::Ref<GameMenuDialog> menu;
  std::vector<std::string> log;
};

TEST_F(GameMenuDialogTest, ShowsTheModesLogoAndItsMapButtonOpensThatModesMap) {
  GameMenuDialog* cross = OpenMenu(PuzzleType::MainCross, 17);
  ASSERT_NE(cross, nullptr);
  EXPECT_EQ(cross->View()->logoImage->sprite(), cross->View()->mainCrossLogoSprite);
  // Without two different sprites the check above would pass for the wrong mode too.
  EXPECT_NE(cross->View()->mainCrossLogoSprite, cross->View()->mainStackLogoSprite);
  driver.TapOn(cross->View()->mapButton.Get());
  Step(30);
  EXPECT_EQ(log, std::vector<std::string>{"map 1 17"});
  EXPECT_FALSE(menu);
}

TEST_F(GameMenuDialogTest, HelpAndSettingsAskForTheirPageOnlyOnceTheMenuHasClosed) {
  // Lays a known state under the menu's own, so that its return after closing can be told from an
  // empty bar.
  CommonTopLayer::SwitchState("Main_Stack_Puzzle_Dialog", TopFlags::BACK_BTN_SHOW | TopFlags::SHOP_SHOW);
  OpenMenu(PuzzleType::MainStack, 4);
  EXPECT_EQ(TopBarState(), 0) << "the menu hides the top bar";
  driver.TapOn(menu->View()->helpButton.Get());
  // The request must wait for the close clip: sent now, the next page would push its top bar state
  // while the menu's is still there.
  StepSeconds(0.15);
  EXPECT_TRUE(log.empty()) << "the menu's close clip is still playing";
  Step(30);
  EXPECT_EQ(log, std::vector<std::string>{"help 0"});
  EXPECT_EQ(TopBarState(), TopFlags::BACK_BTN_SHOW | TopFlags::SHOP_SHOW) << "the menu's state is gone";

  log.clear();
  OpenMenu(PuzzleType::MainStack, 4);
  driver.TapOn(menu->View()->settingButton.Get());
  Step(30);
  EXPECT_EQ(log, std::vector<std::string>{"settings"});

  // The close button takes the same way out as the other two but must leave no request behind.
  log.clear();
  OpenMenu(PuzzleType::MainStack, 4);
  driver.TapOn(menu->View()->closeButton.Get());
  Step(30);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(menu);
  EXPECT_EQ(TopBarState(), TopFlags::BACK_BTN_SHOW | TopFlags::SHOP_SHOW) << "closing shows the puzzle's top bar again";
}

TEST_F(GameMenuDialogTest, HowToPlayClosesByItsButtonAndIgnoresTheBackKey) {
  CommonTopLayer::SwitchState("Main_Stack_Puzzle_Dialog", TopFlags::BACK_BTN_SHOW | TopFlags::HELP_BTN_SHOW);
  auto* page = UIManager::Instance()->PushDialog<MainStackHowToPlayDialog>(MainStackHowToPlayDialog::TEMPLATE_NAME);
  ASSERT_NE(page, nullptr);
  // The page is destroyed by its close button, so its life is followed through a Ref rather than
  // the raw pointer.
  engine::Ref<MainStackHowToPlayDialog> ref(page);
  page->OnSceneRouted(*SceneEvents::OpenHowToPlayDialog::Create(PuzzleType::MainStack));
  Step(30);
  EXPECT_EQ(TopBarState(), 0);
  driver.PressBack();
  Step(30);
  // Still alive after the back key, and the rest of the test needs it to be.
  ASSERT_TRUE(ref);
  driver.TapOn(page->View()->closeButton.Get());
  Step(30);
  EXPECT_FALSE(ref);
  EXPECT_EQ(TopBarState(), TopFlags::BACK_BTN_SHOW | TopFlags::HELP_BTN_SHOW);
}

TEST_F(GameMenuDialogTest, OpenPagesLeaveTheScreenBelowShowing) {
  for (const char* name : {GameMenuDialog::TEMPLATE_NAME, MainStackHowToPlayDialog::TEMPLATE_NAME}) {
    GameDialogBase* page = UIManager::Instance()->PushDialog<GameDialogBase>(name);
    ASSERT_NE(page, nullptr) << name;
    Step(30);
    // The opening must be over first, since the catcher's alpha is to be zero on the page at rest
    // and not just before its clip has run.
    EXPECT_FALSE(page->IsOpening) << name;
    auto* hit = page->gameObject()->GetComponent<engine::Image>();
    ASSERT_NE(hit, nullptr) << name;
    EXPECT_EQ(hit->color().a, 0.0f) << name << ": the touch catcher over the screen below is not clear";
    // Clears the page so the next name is tested on an empty stack.
    UIManager::Instance()->ClearAllDialogs(false);
    Step(2);
  }
}

}  // namespace
