#include "runtime/ad_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/deploy_settings.h"
#include "core/event_manager.h"
#include "core/game_utils.h"
#include "core/ads_events.h"
#include "core/game_events.h"
#include "core/property_events.h"
#include "core/ui_events.h"
#include "engine/native_messages.h"
#include "engine/ui/screen.h"
#include "platform/desktop/desktop_native_plugin.h"
#include "runtime/ads_logic.h"
#include "runtime/game_runtime.h"
#include "support/core_scene_test.h"

namespace {

using Answer = DesktopNativePlugin::AdAnswer;

class AdManagerTest : public qmtest::CoreSceneTest {
 protected:
  AdManagerTest() {
    DesktopNativePlugin::Get().ResetForTesting();
    runtime_ = GameRuntime::Instance();
    EventManager* bus = EventManager::Instance();
    listeners_.push_back(bus->Listen<GameEvents::UpdateAudioByAd>(
        [this](const GameEvents::UpdateAudioByAd& e) { audio_.push_back(e.on); }));
    listeners_.push_back(
        bus->Listen<UIEvents::RefreshRemoveAdsUI>([this](const UIEvents::RefreshRemoveAdsUI&) { ++refreshes_; }));
    listeners_.push_back(bus->Listen<UIEvents::ShowPromptText>(
        [this](const UIEvents::ShowPromptText& e) { prompts_.push_back(e.text); }));
  }
  ~AdManagerTest() override {
    DeploySettings::SetOverrideForTesting("desktop_ads_fail_load", "false");
    DesktopNativePlugin::Get().ResetForTesting();
  }

  // The ad box started, both formats asked for and answered.
  AdManager& Start() {
    AdManager& ads = *AdManager::Instance();
    runtime_->InitAds();
    Step(2);
    return ads;
  }
  std::size_t Calls(const char* method) const { return DesktopNativePlugin::Get().CountCalls(method); }
  UserData& Data() { return runtime_->GetUserData(); }
  UserData::DateTime ServerNow() const {
    return UserData::DateTime(
        std::chrono::seconds(GameUtils::ToUnixTimestamp(runtime_->GetServerTimeUTC().ToUniversalTime())));
  }
  bool MusicOn() const { return audio_.empty() || audio_.back(); }

  GameRuntime* runtime_ = nullptr;
  std::vector<std::shared_ptr<EventListener>> listeners_;
  std::vector<bool> audio_;
  int refreshes_ = 0;
  std::vector<std::string> prompts_;
};

TEST_F(AdManagerTest, RewardIsPaidOnlyForAVideoWatchedToTheEndAndOnlyOnce) {
  AdManager& ads = Start();
  ASSERT_TRUE(ads.AdBoxInited());
  ASSERT_TRUE(ads.RewardedAdAvaliable());
  int rewards = 0;
  std::optional<bool> seen;
  auto probe = EventManager::Instance()->Listen<PropertyEvents::RewardedAdAvaliable>(
      [&](const PropertyEvents::RewardedAdAvaliable& e) { seen = e.avaliable; });
  EXPECT_EQ(seen, true);  // the sticky property answers a new listener with the current value

  ads.ShowRewardedAd([&] { ++rewards; });
  EXPECT_FALSE(ads.RewardedAdAvaliable());
  EXPECT_EQ(seen, false);
  EXPECT_FALSE(MusicOn());
  ads.ShowRewardedAd([&] { rewards += 100; });  // nothing loaded: ignored
  Step();
  EXPECT_EQ(rewards, 1);
  EXPECT_TRUE(MusicOn());
  engine::NativeMessages::Post("AdManager", "onRewardedVideoClosed", "");  // a duplicated close
  Step();
  EXPECT_EQ(rewards, 1);

  // No load at once after a close: the watchdog asks for the next video at the end of its period.
  EXPECT_EQ(Calls("LoadRewardedVideo"), 1u);
  StepSeconds(ads.LoadingDelay + 0.1);
  EXPECT_EQ(Calls("LoadRewardedVideo"), 2u);
  Step();
  ASSERT_TRUE(ads.RewardedAdAvaliable());

  // Closed before the end, and completed but then failed in playback: no reward either way.
  const std::vector<std::vector<Answer>> unpaid = {
      {{"onRewardedVideoStarted", ""}, {"onRewardedVideoClosed", ""}},
      {{"onRewardedVideoCompleted", ""}, {"onRewardedVideoPlaybackError", ""}, {"onRewardedVideoClosed", ""}},
  };
  for (const auto& answers : unpaid) {
    DesktopNativePlugin::Get().ScriptAdAnswer("ShowRewardedVideo", answers);
    ads.ShowRewardedAd([&] { ++rewards; });
    Step();
    EXPECT_EQ(rewards, 1);
    EXPECT_TRUE(MusicOn());
    StepSeconds(ads.LoadingDelay + 0.1);
    Step();
    ASSERT_TRUE(ads.RewardedAdAvaliable());
  }
}

TEST_F(AdManagerTest, LoadFailureRetriesAfterTheFailureDelayAndALostAnswerAfterTheLoadingDelay) {
  DeploySettings::SetOverrideForTesting("desktop_ads_fail_load", "true");
  AdManager& ads = Start();
  EXPECT_EQ(Calls("LoadRewardedVideo"), 1u);
  EXPECT_EQ(Calls("LoadInterstitialAd"), 1u);
  StepSeconds(ads.LoadFailedDelay - 0.2);
  EXPECT_EQ(Calls("LoadRewardedVideo"), 1u);
  StepSeconds(0.3);
  EXPECT_EQ(Calls("LoadRewardedVideo"), 2u);
  EXPECT_EQ(Calls("LoadInterstitialAd"), 2u);
  EXPECT_FALSE(ads.RewardedAdAvaliable());

  // The box stops answering: the 60 s watchdog of the request asks again.
  DeploySettings::SetOverrideForTesting("desktop_ads_fail_load", "false");
  DesktopNativePlugin::Get().ScriptAdAnswer("LoadRewardedVideo", {});
  Step();  // the failure of the second request re-arms 5 s
  StepSeconds(ads.LoadFailedDelay + 0.1);
  EXPECT_EQ(Calls("LoadRewardedVideo"), 3u);  // unanswered
  StepSeconds(ads.LoadingDelay - 1.0);
  EXPECT_EQ(Calls("LoadRewardedVideo"), 3u);
  StepSeconds(1.2);
  EXPECT_EQ(Calls("LoadRewardedVideo"), 4u);
  Step();
  EXPECT_TRUE(ads.RewardedAdAvaliable());
  EXPECT_TRUE(ads.InterstitialAdLoaded());
  // Loaded: the watchdog keeps waiting without asking.
  StepSeconds(3 * ads.LoadingDelay);
  EXPECT_EQ(Calls("LoadRewardedVideo"), 4u);
}

TEST_F(AdManagerTest, InterstitialAnswersFalseUnlessOneWasShown) {
  AdManager& ads = Start();
  ASSERT_TRUE(ads.InterstitialAdLoaded());
  std::vector<bool> results;
  auto show = [&] { ads.CheckShowInterstitialAd([&](bool shown) { results.push_back(shown); }); };

  show();
  Step();
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_EQ(audio_, (std::vector<bool>{false, true}));
  EXPECT_TRUE(MusicOn());
  EXPECT_EQ(Calls("LoadInterstitialAd"), 2u);  // the next one at once
  show();                                      // not loaded yet
  EXPECT_EQ(results, (std::vector<bool>{true, false}));
  Step();

  DesktopNativePlugin::Get().ScriptAdAnswer("ShowInsterstitialAd", {{"onInterstitialPlaybackError", "broken"}});
  show();
  Step();
  EXPECT_EQ(results, (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(MusicOn());
  Step();

  // A running timed removal holds interstitials back once the runtime switched them off...
  runtime_->AddLogic<AdsLogic>();
  Data().SetRemoveAdsWithTime(true);
  Data().SetRemoveAdsEndTime(ServerNow() + std::chrono::seconds(100));
  runtime_->CheckAndSetInterstitialAdState();
  EXPECT_FALSE(ads.IsInterstitialAdEnabled());
  show();
  EXPECT_EQ(results.back(), false);
  EXPECT_EQ(Calls("ShowInsterstitialAd"), 2u);
  // ...until its end time.
  StepSeconds(101);
  show();
  EXPECT_EQ(Calls("ShowInsterstitialAd"), 3u);
  EXPECT_FALSE(Data().RemoveAdsWithTime());
  EXPECT_EQ(refreshes_, 1);
  Step();
  EXPECT_EQ(results.back(), true);

  // Removed for good: answered false at once, nothing shown or loaded.
  Data().SetRemoveAdsForever(true);
  const std::size_t loads = Calls("LoadInterstitialAd");
  show();
  EXPECT_EQ(results.back(), false);
  EXPECT_EQ(Calls("ShowInsterstitialAd"), 3u);
  StepSeconds(2 * ads.LoadingDelay);
  EXPECT_EQ(Calls("LoadInterstitialAd"), loads);
}

TEST_F(AdManagerTest, ALostCloseGivesTheMusicBackAfterTheTimeOutAndPaysNothing) {
  AdManager& ads = Start();
  int rewards = 0;
  DesktopNativePlugin::Get().ScriptAdAnswer("ShowRewardedVideo", {{"onRewardedVideoStarted", ""}});
  ads.ShowRewardedAd([&] { ++rewards; });
  StepSeconds(AdManager::AD_SHOW_TIMEOUT - 1);
  EXPECT_FALSE(MusicOn());
  StepSeconds(1.1);
  EXPECT_TRUE(MusicOn());
  EXPECT_FALSE(ads.AdShowing());
  engine::NativeMessages::Post("AdManager", "onRewardedVideoCompleted", "");
  engine::NativeMessages::Post("AdManager", "onRewardedVideoClosed", "");
  Step();
  EXPECT_EQ(rewards, 0);

  // An interstitial whose close is lost lets its caller go on with false, and is spent: the next
  // one is asked for at once, and no show goes to the box before it has loaded.
  std::optional<bool> shown;
  ASSERT_TRUE(ads.InterstitialAdLoaded());
  DesktopNativePlugin::Get().ScriptAdAnswer("ShowInsterstitialAd", {{"onInterstitialShown", ""}});
  DesktopNativePlugin::Get().ScriptAdAnswer("LoadInterstitialAd", {});
  const std::size_t loads = Calls("LoadInterstitialAd");
  ads.CheckShowInterstitialAd([&](bool s) { shown = s; });
  Step();
  EXPECT_FALSE(MusicOn());
  StepSeconds(AdManager::AD_SHOW_TIMEOUT + 0.1);
  EXPECT_EQ(shown, false);
  EXPECT_TRUE(MusicOn());
  EXPECT_FALSE(ads.InterstitialAdLoaded());
  EXPECT_EQ(Calls("LoadInterstitialAd"), loads + 1);
  shown.reset();
  ads.CheckShowInterstitialAd([&](bool s) { shown = s; });
  EXPECT_EQ(shown, false);
  EXPECT_EQ(Calls("ShowInsterstitialAd"), 1u);
  // The unanswered load is asked again by its watchdog, and the one after that is shown.
  StepSeconds(ads.LoadingDelay + 0.1);
  Step();
  ASSERT_TRUE(ads.InterstitialAdLoaded());
  ads.CheckShowInterstitialAd([&](bool s) { shown = s; });
  Step();
  EXPECT_EQ(shown, true);
}

TEST_F(AdManagerTest, BannerLoadsAtScreenPixelsAndRetriesAfterAFailure) {
  engine::Screen::SetSize(720, 1280);
  AdManager& ads = Start();
  EXPECT_EQ(ads.CanvasToPixels(100), 66);
  std::vector<bool> states;
  auto probe = EventManager::Instance()->Listen<UIEvents::UpdateBannerState>(
      [&](const UIEvents::UpdateBannerState& e) { states.push_back(e.showing); });

  DesktopNativePlugin::Get().ScriptAdAnswer("LoadBanner", {{"onBannerFailed", "no fill"}});
  ads.CreateAndLoadBannerAd();
  ads.CreateAndLoadBannerAd();  // one request at a time
  EXPECT_EQ(Calls("LoadBanner"), 1u);
  EXPECT_EQ(DesktopNativePlugin::Get().Calls().back().args, std::vector<std::string>{"66"});
  Step();
  EXPECT_FALSE(ads.BannerLoading());
  StepSeconds(AdManager::BANNER_RETRY_DELAY + 0.1);
  EXPECT_EQ(Calls("LoadBanner"), 2u);
  Step();
  ASSERT_TRUE(ads.IsBannerAdAvaliable());

  ads.CheckShowBannerAd(100);
  EXPECT_TRUE(ads.IsBannerShowing());
  ads.CheckHideBannerAd();
  EXPECT_FALSE(ads.IsBannerShowing());
  EXPECT_EQ(Calls("LoadBanner"), 3u);  // the next one at once
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
  engine::Screen::SetSize(1080, 1920);
}

TEST_F(AdManagerTest, AdRemovalRules) {
  AdsLogic* logic = runtime_->AddLogic<AdsLogic>();
  EventManager* bus = EventManager::Instance();
  auto hasAds = [&] {
    std::pair<bool, bool> answer{true, true};
    bus->Send(AdsEvents::HasAds::Create([&](bool shown, bool forever) { answer = {shown, forever}; }));
    return answer;
  };
  EXPECT_EQ(hasAds(), std::make_pair(true, false));

  // The fifth counted ad grants a day and starts the count again; more time extends from the end.
  for (int i = 0; i < 4; ++i) logic->AddAdsCountForRemoveAds();
  EXPECT_FALSE(Data().RemoveAdsWithTime());
  logic->AddAdsCountForRemoveAds();
  EXPECT_EQ(Data().AdsCountForRemoveAds(), 0);
  ASSERT_TRUE(Data().RemoveAdsWithTime());
  const UserData::DateTime end = Data().RemoveAdsEndTime();
  EXPECT_NEAR(std::chrono::duration<double>(end - ServerNow()).count(), 86400.0, 1.0);
  StepSeconds(10);
  bus->Send(AdsEvents::AddRemoveAdsDuration::Create(60));
  EXPECT_EQ(Data().RemoveAdsEndTime() - end, std::chrono::seconds(60));
  EXPECT_EQ(hasAds(), std::make_pair(false, false));

  // Removed for good: answered without touching the timed removal; only the first removal prompts.
  bus->Send<AdsEvents::RemoveAdsForever>();
  bus->Send<AdsEvents::RemoveAdsForever>();
  EXPECT_EQ(prompts_.size(), 1u);
  EXPECT_EQ(hasAds(), std::make_pair(false, true));
  EXPECT_TRUE(Data().RemoveAdsWithTime());
  EXPECT_FALSE(AdManager::Instance()->IsInterstitialAdEnabled());
  EXPECT_GE(refreshes_, 8);
}

}  // namespace
