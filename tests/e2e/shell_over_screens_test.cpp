#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/journey_fixture.h"
#include "engine/ui/canvas_group.h"
#include "ui/common_top_layer.h"
#include "ui/tab_navigation_layer.h"
#include "ui/top_flags.h"

namespace {

using engine::GameObject;
using qmtest::UIDriver;

constexpr int kPuzzleBar =
    TopFlags::BACK_BTN_SHOW | TopFlags::HELP_BTN_SHOW | TopFlags::MAP_BTN_SHOW | TopFlags::SHOP_SHOW;

// The top bar and the tab bar over the screens a player moves between, by pointer events and the
// back key only.
class ShellOverScreensTest : public qmtest::JourneyFixture {
 protected:
  ~ShellOverScreensTest() override { Close(); }

  static int BarState() { return CommonTopLayer::Instance() ? CommonTopLayer::Instance()->GetCurrentState() : -1; }

  // Whether the tab bar puts anything on screen: active, with its bar not faded out.
  static bool TabBarDrawn() {
    TabNavigationLayer* tabs = TabNavigationLayer::Instance();
    if (!tabs || !tabs->gameObject()->activeInHierarchy()) return false;
    engine::Transform* bar = tabs->transform()->Find("Bar");
    const auto* group = bar ? bar->GetComponent<engine::CanvasGroup>() : nullptr;
    return !group || group->alpha() > 0.0f;
  }

  // The puzzle of the hall's level, its blocks landed and its bar shown.
  void OnPuzzle() {
    Boot();
    ASSERT_GT(StepToHall(), 0) << Where();
    ASSERT_NO_FATAL_FAILURE(EnterFromHall());
    ASSERT_TRUE(WaitFor(qmtest::kPuzzle)) << Where();
    ReadDesk();
    StepSeconds(1.0);
    ASSERT_EQ(BarState(), kPuzzleBar);
  }
};

TEST_F(ShellOverScreensTest, TheTabBarIsNotDrawnOverTheLevelFromItsFirstFrame) {
  Boot();
  ASSERT_GT(StepToHall(), 0) << Where();
  ASSERT_TRUE(WaitFor(qmtest::kHall)) << Where();
  StepSeconds(0.5);
  ASSERT_TRUE(TabBarDrawn()) << "the hall shows its tab bar";
  ASSERT_TRUE(TapButton("LevelButton")) << Where();
  int puzzleFrames = 0;
  for (int frame = 0; frame < 60; ++frame) {
    Step();
    if (TopName() != qmtest::kPuzzle) continue;
    ++puzzleFrames;
    EXPECT_FALSE(TabBarDrawn()) << "the tab bar draws over the puzzle on its frame " << puzzleFrames;
  }
  EXPECT_GT(puzzleFrames, 0) << Where();
}

// A pop-up over the puzzle keeps the puzzle's bar out of reach; the back key or the bar's own back
// button closes the pop-up, never the level, and the puzzle's bar returns when the pop-up goes.
TEST_F(ShellOverScreensTest, APopUpOverThePuzzleHoldsTheBarAndBackClosesOnlyThePopUp) {
  ASSERT_NO_FATAL_FAILURE(OnPuzzle());
  GameObject* back = TopBarButton("BackSlot");
  GameObject* help = TopBarButton("HelpSlot");
  ASSERT_TRUE(back && help);
  const engine::Vector2 backAt = UIDriver::CenterOf(back);
  const engine::Vector2 helpAt = UIDriver::CenterOf(help);

  // Extra words: the bar hides, so a tap where its back button stood lands on the list's mask,
  // which closes the list and leaves the level as it was.
  ASSERT_TRUE(TapButton("ExtraWordButton")) << Where();
  ASSERT_TRUE(WaitFor("Extra_Word_Dialog")) << Where();
  EXPECT_EQ(BarState(), TopFlags::NONE);
  for (const engine::Vector2 at : {helpAt, backAt}) {
    const std::vector<std::string> under = driver.ListUnder(at);
    EXPECT_TRUE(under.empty() || under.front().find("Common_Top_Layer") == std::string::npos) << under.front();
  }
  driver.Tap(backAt);
  ASSERT_TRUE(StepUntil([] { return TopName() != "Extra_Word_Dialog"; })) << Where();
  StepSeconds(0.5);
  EXPECT_EQ(TopName(), qmtest::kPuzzle);
  EXPECT_EQ(BarState(), kPuzzleBar);

  // The back key closes the list too.
  ASSERT_TRUE(TapButton("ExtraWordButton")) << Where();
  ASSERT_TRUE(WaitFor("Extra_Word_Dialog")) << Where();
  driver.PressBack();
  ASSERT_TRUE(StepUntil([] { return TopName() != "Extra_Word_Dialog"; })) << Where();
  StepSeconds(0.5);
  EXPECT_EQ(TopName(), qmtest::kPuzzle);
  EXPECT_EQ(BarState(), kPuzzleBar);

  // How to play from the bar: the bar hides under it and returns when it closes.
  driver.Tap(helpAt);
  ASSERT_TRUE(WaitFor("Main_Stack_How_To_Play_Dialog")) << Where();
  EXPECT_EQ(BarState(), TopFlags::NONE);
  GameObject* close = FindButton("CloseButton");
  ASSERT_NE(close, nullptr) << Where();
  driver.Tap(UIDriver::CenterOf(close));
  ASSERT_TRUE(WaitFor(qmtest::kPuzzle)) << Where();
  StepSeconds(0.5);
  EXPECT_EQ(BarState(), kPuzzleBar);

  // The pop-up shop has a back button of its own in the bar: it closes the shop, not the level.
  GameObject* coins = TopBarButton("MoneySlot");
  ASSERT_NE(coins, nullptr);
  driver.Tap(UIDriver::CenterOf(coins));
  ASSERT_TRUE(WaitFor(qmtest::kPopShop)) << Where();
  StepSeconds(0.5);
  ASSERT_NE(TopBarButton("BackSlot"), nullptr);
  driver.Tap(UIDriver::CenterOf(TopBarButton("BackSlot")));
  ASSERT_TRUE(StepUntil([] { return TopName() != qmtest::kPopShop; })) << Where();
  // Closing the shop may offer coins for a video once the shop has gone; that offer closes as a
  // player would close it.
  StepSeconds(1.0);
  if (WaitFor("Rewarded_Ad_To_Coin_Dialog", 1.0)) ASSERT_TRUE(TapButton("CloseButton"));
  ASSERT_TRUE(WaitFor(qmtest::kPuzzle)) << Where();
  StepSeconds(0.5);
  EXPECT_EQ(BarState(), kPuzzleBar);
}

}  // namespace
