#include "platform/desktop/desktop_test_layers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/native_messages.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "platform/desktop/desktop_native_plugin.h"
#include "support/scene_fixture.h"
#include "support/ui_driver.h"

namespace {

struct AdReceiver : engine::Component, engine::INativeMessageReceiver {
  std::vector<std::string> heard;
  void OnNativeMessage(std::string_view method, std::string_view) override { heard.emplace_back(method); }
};

class DesktopTestLayersTest : public qmtest::SceneTest {
 protected:
  DesktopTestLayersTest() {
    DesktopNativePlugin::Get().ResetForTesting();
    DesktopNativePlugin::Get().SetOnScreen(true);
    ads = engine::GameObject::Create("AdManager")->AddComponent<AdReceiver>();
  }
  ~DesktopTestLayersTest() override { DesktopNativePlugin::Get().ResetForTesting(); }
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
  const engine::Vector2 at = qmtest::UIDriver::CenterOf(close);
  driver.Tap(at);
  driver.Tap(at);
  Step();
  EXPECT_EQ(ads->heard,
            (std::vector<std::string>{"onRewardedVideoStarted", "onRewardedVideoCompleted", "onRewardedVideoClosed"}));
}

TEST_F(DesktopTestLayersTest, InterstitialClosesOnItsButtonAndTheBannerStripFollowsShowAndHide) {
  Ask("ShowInsterstitialAd");
  EXPECT_EQ(ads->heard, std::vector<std::string>{"onInterstitialShown"});
  ASSERT_TRUE(driver.TapObject("DesktopInterstitial/Card/Close"));
  Step();
  EXPECT_EQ(ads->heard, (std::vector<std::string>{"onInterstitialShown", "onInterstitialClosed"}));

  Ask("ShowBanner", {"100"});
  engine::GameObject* strip = qmtest::UIDriver::Find("DesktopBanner/Strip");
  ASSERT_NE(strip, nullptr);
  EXPECT_FLOAT_EQ(strip->transformAs<engine::RectTransform>()->rect().height,
                  100.0f * 1080.0f / engine::Screen::width());
  Ask("HideBanner");
  EXPECT_EQ(qmtest::UIDriver::Find("DesktopBanner"), nullptr);
}

TEST_F(DesktopTestLayersTest, HeadlessTheAdBoxAnswersAtOnce) {
  DesktopNativePlugin::Get().SetOnScreen(false);
  Ask("ShowRewardedVideo");
  EXPECT_EQ(ads->heard,
            (std::vector<std::string>{"onRewardedVideoStarted", "onRewardedVideoCompleted", "onRewardedVideoClosed"}));
  Ask("ShowBanner", {"100"});
  EXPECT_EQ(qmtest::UIDriver::Find("DesktopBanner"), nullptr);
}

TEST_F(DesktopTestLayersTest, AnAnswerRouteTakesTheAnswersOffTheQueueUntilReset) {
  DesktopNativePlugin::Get().SetOnScreen(false);
  std::vector<std::string> routed;
  DesktopNativePlugin::Get().SetAnswerRoute(
      [&routed](std::string object, std::string method, std::string) { routed.push_back(object + "." + method); });
  Ask("ShowRewardedVideo");
  EXPECT_EQ(routed, (std::vector<std::string>{"AdManager.onRewardedVideoStarted", "AdManager.onRewardedVideoCompleted",
                                              "AdManager.onRewardedVideoClosed"}));
  EXPECT_TRUE(ads->heard.empty());

  DesktopNativePlugin::Get().ResetForTesting();
  DesktopNativePlugin::Get().SetOnScreen(false);
  Ask("LoadRewardedVideo");
  EXPECT_EQ(routed.size(), 3u);
  EXPECT_EQ(ads->heard, std::vector<std::string>{"onRewardedVideoLoadSuccess"});
}

}  // namespace
