/*
 * Asks the desktop plug-in for ads as the game would, and checks both the test layers that come up
 * and the messages that reach the ad receiver. With the plug-in set to on-screen, the answers
 * follow from taps or auto-play on a layer; set to headless, they come without one. The plug-in is
 * one shared object, so the fixture resets it before and after every test. Messages are delivered
 * on a frame, which is why requests and taps are followed by a step.
 */
#include "platform/desktop/desktop_test_layers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_dialog_base.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/native_messages.h"
#include "engine/render/redraw.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "platform/desktop/desktop_native_plugin.h"
#include "support/scene_fixture.h"
#include "support/ui_driver.h"

namespace {

// Keeps the names of the messages in the order they arrive and ignores their argument.
struct AdReceiver : engine::Component, engine::INativeMessageReceiver {
  std::vector<std::string> heard;
  void OnNativeMessage(std::string_view method, std::string_view) override { heard.emplace_back(method); }
};

class DesktopTestLayersTest : public qmtest::SceneTest {
 protected:
  DesktopTestLayersTest() {
    DesktopNativePlugin::Get().ResetForTesting();
    DesktopNativePlugin::Get().SetOnScreen(true);
    // The object's name is the address: the plug-in sends its ad answers to "AdManager", so under
    // another name nothing would be heard.
    ads = engine::GameObject::Create("AdManager")->AddComponent<AdReceiver>();
  }
  ~DesktopTestLayersTest() override { DesktopNativePlugin::Get().ResetForTesting(); }
  // Runs one frame after the call, so that answers posted during it have arrived when this
  // returns.
  void Ask(const std::string& method, std::vector<std::string> args = {}) {
    DesktopNativePlugin::Get().agent()->Call(method, args);
    Step();
  }
  AdReceiver* ads = nullptr;
  qmtest::UIDriver driver{[this] { Step(); }};
};

TEST_F(DesktopTestLayersTest, ATestVideoPaysOnlyWhenClosedAfterItsCountdown) {
  Ask("ShowRewardedVideo");
  EXPECT_EQ(ads->heard, std::vector<std::string>{"onRewardedVideoStarted"});
  // Stops one second before the countdown ends, while closing is still unpaid.
  StepSeconds(DesktopTestLayers::VIDEO_SECONDS - 1);
  // The corner cross closes it early, unpaid.
  ASSERT_TRUE(driver.TapObject("DesktopRewardedVideo/Card/CloseEarly"));
  Step();
  EXPECT_EQ(ads->heard, (std::vector<std::string>{"onRewardedVideoStarted", "onRewardedVideoClosed"}));
  EXPECT_EQ(qmtest::UIDriver::Find("DesktopRewardedVideo"), nullptr);

  ads->heard.clear();
  Ask("ShowRewardedVideo");
  StepSeconds(DesktopTestLayers::VIDEO_SECONDS + 0.1);
  EXPECT_EQ(driver.ReadText("DesktopRewardedVideo/Card/Close"), "Reward earned");
  // A double tap answers once.
  engine::GameObject* close = qmtest::UIDriver::Find("DesktopRewardedVideo/Card/Close");
  ASSERT_NE(close, nullptr);
  // The place is worked out once, before the first tap, because the button may be gone by the
  // second. That one must not bring another completed or closed message.
  const engine::Vector2 at = qmtest::UIDriver::CenterOf(close);
  driver.Tap(at);
  driver.Tap(at);
  Step();
  EXPECT_EQ(ads->heard,
            (std::vector<std::string>{"onRewardedVideoStarted", "onRewardedVideoCompleted", "onRewardedVideoClosed"}));
}

// The ad comes up by itself after a level clear: a tap that lands on its close as it comes up was
// meant for the screen below and closes nothing; once it is up its close closes it.
TEST_F(DesktopTestLayersTest, InterstitialClosesOnItsButtonAndTheBannerStripFollowsShowAndHide) {
  Ask("ShowInsterstitialAd");
  EXPECT_EQ(ads->heard, std::vector<std::string>{"onInterstitialShown"});
  ASSERT_TRUE(driver.TapObject("DesktopInterstitial/Card/Close"));
  Step();
  EXPECT_EQ(ads->heard, std::vector<std::string>{"onInterstitialShown"});
  // Waits out the hold the dialogs themselves use, so the test follows if its length changes.
  StepSeconds(GameDialogBase::UnbiddenTapHold(0.0f));
  ASSERT_TRUE(driver.TapObject("DesktopInterstitial/Card/Close"));
  Step();
  EXPECT_EQ(ads->heard, (std::vector<std::string>{"onInterstitialShown", "onInterstitialClosed"}));

  Ask("ShowBanner", {"100"});
  engine::GameObject* strip = qmtest::UIDriver::Find("DesktopBanner/Strip");
  ASSERT_NE(strip, nullptr);
  // The height is asked for in screen pixels, while the layer measures in units of a 1080 wide
  // canvas. On a screen 540 pixels wide, 100 pixels become 200 units.
  EXPECT_FLOAT_EQ(strip->transformAs<engine::RectTransform>()->rect().height,
                  100.0f * 1080.0f / engine::Screen::width());
  Ask("HideBanner");
  EXPECT_EQ(qmtest::UIDriver::Find("DesktopBanner"), nullptr);
}

// Auto-play meets the layers in a window: it waits out the video's countdown, then closes it paid,
// closes the interstitial and buys on the pay sheet; with none up the game's own screens have the turn.
TEST_F(DesktopTestLayersTest, AutoPlayAnswersEveryLayerAsAPlayerWould) {
  EXPECT_FALSE(DesktopTestLayers::StepAutoPlay());

  Ask("ShowRewardedVideo");
  // True means that a layer has taken the turn, even if all it did was wait; false leaves the turn
  // to the game's own screens.
  EXPECT_TRUE(DesktopTestLayers::StepAutoPlay()) << "the countdown runs: the game waits under the video";
  Step();
  EXPECT_NE(qmtest::UIDriver::Find("DesktopRewardedVideo"), nullptr) << "closed early, unpaid";
  StepSeconds(DesktopTestLayers::VIDEO_SECONDS + 0.1);
  EXPECT_TRUE(DesktopTestLayers::StepAutoPlay());
  Step();
  EXPECT_EQ(qmtest::UIDriver::Find("DesktopRewardedVideo"), nullptr);
  EXPECT_EQ(ads->heard,
            (std::vector<std::string>{"onRewardedVideoStarted", "onRewardedVideoCompleted", "onRewardedVideoClosed"}));

  ads->heard.clear();
  Ask("ShowInsterstitialAd");
  EXPECT_TRUE(DesktopTestLayers::StepAutoPlay());
  Step();
  EXPECT_EQ(ads->heard, (std::vector<std::string>{"onInterstitialShown", "onInterstitialClosed"}));

  bool bought = false;
  DesktopTestLayers::ShowPaySheet("Coins", "0.99", [&bought](bool answer) { bought = answer; });
  EXPECT_TRUE(DesktopTestLayers::StepAutoPlay());
  Step();
  EXPECT_TRUE(bought);
  EXPECT_FALSE(DesktopTestLayers::StepAutoPlay()) << "nothing left up";

  Ask("ShowBanner", {"100"});
  EXPECT_FALSE(DesktopTestLayers::StepAutoPlay()) << "the banner strip covers no screen";
}

// Once its countdown has run out the video's card is a still picture: it must not ask for a frame.
TEST_F(DesktopTestLayersTest, AFinishedCountdownDrawsNothing) {
  Ask("ShowRewardedVideo");
  StepSeconds(DesktopTestLayers::VIDEO_SECONDS + 0.5);
  ASSERT_EQ(driver.ReadText("DesktopRewardedVideo/Card/Close"), "Reward earned");
  // Drops the marks left by the countdown, so that only frames from here on count. Clearing again
  // in each round keeps one mark from being counted twice.
  engine::Redraw::Clear();
  int marked = 0;
  for (int i = 0; i < 60; ++i) {
    Step();
    if (engine::Redraw::pending()) ++marked;
    engine::Redraw::Clear();
  }
  EXPECT_EQ(marked, 0);
}

TEST_F(DesktopTestLayersTest, HeadlessTheAdBoxAnswersAtOnce) {
  DesktopNativePlugin::Get().SetOnScreen(false);
  Ask("ShowRewardedVideo");
  // Started, completed and closed all arrive after the single step inside Ask, without a countdown
  // or a tap.
  EXPECT_EQ(ads->heard,
            (std::vector<std::string>{"onRewardedVideoStarted", "onRewardedVideoCompleted", "onRewardedVideoClosed"}));
  Ask("ShowBanner", {"100"});
  EXPECT_EQ(qmtest::UIDriver::Find("DesktopBanner"), nullptr);
}

TEST_F(DesktopTestLayersTest, AnAnswerRouteTakesTheAnswersOffTheQueueUntilReset) {
  DesktopNativePlugin::Get().SetOnScreen(false);
  std::vector<std::string> routed;
  // While a route is set, it gets the object, method and argument directly, and the receiver hears
  // nothing.
  DesktopNativePlugin::Get().SetAnswerRoute(
      [&routed](std::string object, std::string method, std::string) { routed.push_back(object + "." + method); });
  Ask("ShowRewardedVideo");
  EXPECT_EQ(routed, (std::vector<std::string>{"AdManager.onRewardedVideoStarted", "AdManager.onRewardedVideoCompleted",
                                              "AdManager.onRewardedVideoClosed"}));
  EXPECT_TRUE(ads->heard.empty());

  DesktopNativePlugin::Get().ResetForTesting();
  // The reset also undoes the headless setting, so it is made again before the next call.
  DesktopNativePlugin::Get().SetOnScreen(false);
  Ask("LoadRewardedVideo");
  // Still the three answers from before the reset: the new one went to the receiver again.
  EXPECT_EQ(routed.size(), 3u);
  EXPECT_EQ(ads->heard, std::vector<std::string>{"onRewardedVideoLoadSuccess"});
}

}  // namespace
