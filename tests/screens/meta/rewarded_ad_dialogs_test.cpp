/*
 * Runs the coin offer, the energy offer and the success popup, with videos answered by the desktop
 * plugin or by messages the tests post to AdManager. A tap on watch leads to a video, its
 * completion grants the reward, and the popup then closes. Tests cut into that path by closing the
 * popup early, holding the video back or letting it load late. StartAds has to run before an offer
 * is used for a video, and failing loads have to be switched on before that.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/deploy_settings.h"
#include "core/event_manager.h"
#include "core/game_events.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "data/localization_manager.h"
#include "engine/native_messages.h"
#include "platform/desktop/desktop_native_plugin.h"
#include "runtime/user_data_logic.h"
#include "ui/ads_waiting_button_view.h"
#include "screens/meta/rewarded_ad_success_dialog.h"
#include "screens/meta/rewarded_ad_to_coin_dialog.h"
#include "screens/meta/rewarded_ad_to_energy_dialog.h"
#include "screens/screens_fixture.h"

namespace {

class RewardedAdDialogsTest : public qmtest::ScreensTest {
 protected:
  // The tests count on these values: a coin video pays 40, an energy video or purchase gives 5,
  // and buying energy costs 200 coins.
  RewardedAdDialogsTest()
      : ScreensTest({{LEVEL_RV_COIN, 40}, {WATCH_ADS_ENERGY, 5}, {ENERGY_CAP, 30}, {ENERGY_COIN, 200}}) {}
  // The override lives outside the fixture, so it is put back here; a test that made loads fail
  // would otherwise leave later tests without videos.
  ~RewardedAdDialogsTest() override { DeploySettings::SetOverrideForTesting("desktop_ads_fail_load", "false"); }

  template <class T>
  T* Open(const std::string& name) {
    T* dialog = UIManager::Instance()->PushDialog<T>(name);
    EXPECT_NE(dialog, nullptr) << name;
    Step(30);
    return dialog;
  }
  std::string Translated(const char* key) { return LocalizationManager::Instance()->Translate(key); }
};

TEST_F(RewardedAdDialogsTest, CoinOfferPaysAWatchedVideoAndCloses) {
  StartAds();
  SetCoins(0);
  auto* dialog = Open<RewardedAdToCoinDialog>(RewardedAdToCoinDialog::TEMPLATE_NAME);
  dialog->Init();
  EXPECT_EQ(driver.ReadText(PathIn(dialog, "Panel/Reward/Amount")), "+40");
  ASSERT_TRUE(driver.TapObject(PathIn(dialog, "Panel/WatchButton")));
  // While the reward is pending the offer takes no touches and refuses a close by its mask.
  EXPECT_FALSE(dialog->IsTouchEnabled());
  EXPECT_FALSE(dialog->CloseByMask());
  Step(3);
  EXPECT_EQ(data->Coin(), 40);
  Step(60);
  EXPECT_EQ(UIManager::Instance()->DialogCount(), 0);
}

// The player watched the video: the coins are theirs even when the offer was closed (a route
// cleared the stack) before the video's reward came back.
TEST_F(RewardedAdDialogsTest, ACoinOfferClosedBeforeItsRewardArrivesStillPays) {
  StartAds();
  SetCoins(0);
  auto* dialog = Open<RewardedAdToCoinDialog>(RewardedAdToCoinDialog::TEMPLATE_NAME);
  dialog->Init();
  ASSERT_TRUE(driver.TapObject(PathIn(dialog, "Panel/WatchButton")));
  // The dialog pointer is not used after this call; the remaining checks read only the player data
  // and the dialog count.
  UIManager::Instance()->ClearAllDialogs(false);
  Step(3);
  EXPECT_EQ(data->Coin(), 40);
  Step(60);
  EXPECT_EQ(UIManager::Instance()->DialogCount(), 0);
  EXPECT_EQ(data->Coin(), 40) << "paid once";
}

TEST_F(RewardedAdDialogsTest, NoVideoWithinTenSecondsPromptsAndTheOfferStays) {
  // Set before StartAds, so that no video is ready when the watch button is pressed and the offer
  // has to wait.
  DeploySettings::SetOverrideForTesting("desktop_ads_fail_load", "true");
  StartAds();
  auto* dialog = Open<RewardedAdToCoinDialog>(RewardedAdToCoinDialog::TEMPLATE_NAME);
  dialog->Init();
  AdsWaitingButtonView* waiting = dialog->View()->watchWaiting.Get();
  dialog->OnWatchAdsButtonClick();
  dialog->OnWatchAdsButtonClick();  // a second tap while waiting starts no second wait
  EXPECT_TRUE(waiting->loadingGo->activeSelf());
  EXPECT_FALSE(waiting->adsGo->activeSelf());
  // 9.5 s and then 0.6 s more bracket the ten-second limit: no prompt at 9.5, exactly one at 10.1.
  StepSeconds(9.5);
  EXPECT_TRUE(prompts.empty());
  StepSeconds(0.6);
  ASSERT_EQ(prompts.size(), 1u);
  EXPECT_EQ(prompts[0], Translated("TID_OUTADS"));
  EXPECT_FALSE(waiting->loadingGo->activeSelf());
  EXPECT_TRUE(waiting->adsGo->activeSelf());
  EXPECT_EQ(Top<RewardedAdToCoinDialog>(), dialog);
  EXPECT_TRUE(dialog->IsTouchEnabled());
}

TEST_F(RewardedAdDialogsTest, AVideoThatLoadsWhileWaitingIsShownAtOnce) {
  DeploySettings::SetOverrideForTesting("desktop_ads_fail_load", "true");
  StartAds();
  SetCoins(0);
  auto* dialog = Open<RewardedAdToCoinDialog>(RewardedAdToCoinDialog::TEMPLATE_NAME);
  dialog->Init();
  AdsWaitingButtonView* waiting = dialog->View()->watchWaiting.Get();
  dialog->OnWatchAdsButtonClick();
  StepSeconds(3);
  // Three seconds in, inside the ten-second wait, loads are allowed again and the success message
  // is posted by hand to end the wait.
  DeploySettings::SetOverrideForTesting("desktop_ads_fail_load", "false");
  engine::NativeMessages::Post("AdManager", "onRewardedVideoLoadSuccess", "");
  Step(4);
  EXPECT_FALSE(waiting->IsWaiting());
  EXPECT_FALSE(waiting->loadingGo->activeSelf());
  EXPECT_EQ(data->Coin(), 40);
  EXPECT_TRUE(prompts.empty());
}

TEST_F(RewardedAdDialogsTest, EnergyVideoGrantsAllEnergyAtOnceThenFliesItsIcons) {
  StartAds();
  SetEnergy(0);
  // Events are kept by value with their onFlyEnd callbacks, which the test runs itself to decide
  // when a flight ends.
  std::vector<UIEvents::PlayFlyEnergyAnim> flights;
  auto flier = EventManager::Instance()->Listen<UIEvents::PlayFlyEnergyAnim>(
      [&](const UIEvents::PlayFlyEnergyAnim& e) { flights.push_back(e); });
  int got = 0, waited = 0;
  std::vector<std::string> from;
  auto heard = EventManager::Instance()->Listen<GameEvents::OnGetEnergy>(
      [&](const GameEvents::OnGetEnergy& e) { from.push_back(e.from); });
  auto* dialog = Open<RewardedAdToEnergyDialog>(RewardedAdToEnergyDialog::TEMPLATE_NAME);
  dialog->Init(
      "map", [&] { ++waited; }, [&] { ++got; });
  dialog->OnWatchAdsButtonClick();
  Step(3);
  // Earned is granted: a kill now keeps the energy.
  EXPECT_EQ(data->Energy(), 5);
  ASSERT_EQ(flights.size(), 5u);
  // The icons leave a tenth of a second apart: delays 0, 0.1, 0.2, 0.3 and 0.4.
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(flights[i].delay, 0.1f * i);
  // The caller's callback waits for the last flight, so four ended flights leave got at 0 and the
  // fifth makes it 1.
  for (int i = 0; i < 4; ++i) flights[i].onFlyEnd();
  EXPECT_EQ(got, 0);
  flights[4].onFlyEnd();
  EXPECT_EQ(got, 1);
  EXPECT_EQ(from, std::vector<std::string>{"map"});
  EXPECT_EQ(data->Energy(), 5);
  Step(60);
  EXPECT_EQ(waited, 1);  // the close callback of the popup
}

// The back key reaches the popup while the video plays: the watched video pays all the same, and
// the energy is saved at once.
TEST_F(RewardedAdDialogsTest, AnEnergyVideoWatchedToItsEndPaysThoughItsPopupClosedMeanwhile) {
  StartAds();
  runtime->AddLogic<UserDataLogic>();
  SetEnergy(0);
  // The scripted answer stops at the start message, so the video stays open until the test posts
  // the completed and closed messages itself.
  DesktopNativePlugin::Get().ScriptAdAnswer("ShowRewardedVideo", {{"onRewardedVideoStarted", ""}});
  auto* dialog = Open<RewardedAdToEnergyDialog>(RewardedAdToEnergyDialog::TEMPLATE_NAME);
  dialog->Init("map", nullptr, nullptr);
  dialog->OnWatchAdsButtonClick();
  Step(3);
  ASSERT_EQ(data->Energy(), 0) << "the video is still playing";
  dialog->OnBackKey();
  Step(30);
  ASSERT_EQ(UIManager::Instance()->DialogCount(), 0);
  engine::NativeMessages::Post("AdManager", "onRewardedVideoCompleted", "");
  engine::NativeMessages::Post("AdManager", "onRewardedVideoClosed", "");
  Step(3);
  EXPECT_EQ(data->Energy(), 5);
  // A separate object reads the file, so the check does not pass on the energy held in memory
  // alone.
  UserData onDisk;
  onDisk.LoadFromFile(GameRuntime::GetUserDataFilePath());
  EXPECT_EQ(onDisk.Energy(), 5);
}

TEST_F(RewardedAdDialogsTest, BuyingEnergyChargesExactlyItsPriceOrSendsToTheShop) {
  struct Case {
    int coins;
    int maimai;
    bool bought;
  };
  // 200 coins just cover the price and leave 0. With 199 the purchase is refused: the shop opens
  // when IS_MAIMAI_OPEN is 1, and a prompt appears when it is 0.
  const Case cases[] = {{200, 0, true}, {199, 1, false}, {199, 0, false}};
  for (const Case& c : cases) {
    LoadTuning({{WATCH_ADS_ENERGY, 5}, {ENERGY_CAP, 30}, {ENERGY_COIN, 200}, {IS_MAIMAI_OPEN, c.maimai}});
    SetCoins(c.coins);
    SetEnergy(0);
    // Recorded prompts and shop openings add up over the passes, so both start again from nothing
    // for this case.
    prompts.clear();
    shopOpens = 0;
    int got = 0;
    auto* dialog = Open<RewardedAdToEnergyDialog>(RewardedAdToEnergyDialog::TEMPLATE_NAME);
    dialog->Init("main", nullptr, [&] { ++got; });
    EXPECT_EQ(driver.ReadText(PathIn(dialog, "Panel/BuyButton/Text")), "200");
    dialog->OnBuyButtonClick();
    EXPECT_EQ(data->Coin(), c.bought ? 0 : c.coins) << c.coins << " " << c.maimai;
    EXPECT_EQ(data->Energy(), c.bought ? 5 : 0);
    EXPECT_EQ(got, c.bought ? 1 : 0);  // nothing flies here, so the caller hears at once
    EXPECT_EQ(shopOpens, !c.bought && c.maimai == 1 ? 1 : 0);
    EXPECT_EQ(prompts.size(), !c.bought && c.maimai == 0 ? 1u : 0u);
    UIManager::Instance()->ClearAllDialogs(false);
    Step(2);
  }
}

TEST_F(RewardedAdDialogsTest, BackKeyClosesOffersWithoutRewardAndCollectsOnSuccess) {
  SetCoins(0);
  auto* coin = Open<RewardedAdToCoinDialog>(RewardedAdToCoinDialog::TEMPLATE_NAME);
  coin->Init();
  driver.PressBack();
  Step(60);
  EXPECT_EQ(UIManager::Instance()->DialogCount(), 0);
  EXPECT_EQ(data->Coin(), 0);

  int collected = 0;
  auto* success = Open<RewardedAdSuccessDialog>(RewardedAdSuccessDialog::TEMPLATE_NAME);
  success->Init(40, [&] { ++collected; });
  EXPECT_EQ(driver.ReadText(PathIn(success, "Panel/Reward/Amount")), "+40");
  // On this popup back counts as collecting, unlike on the offer above, where it closed without
  // coins.
  driver.PressBack();
  // A tap on the closing popup pays nothing more.
  success->OnCollectButtonClick();
  Step(60);
  EXPECT_EQ(collected, 1);
  EXPECT_EQ(UIManager::Instance()->DialogCount(), 0);
}

}  // namespace
