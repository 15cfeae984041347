/*
 * Checks the runtime's economy rules: energy refill over server time, the energy gate before a
 * level, coin payouts with their animation, and the daily bonus offer. Tests set the player's data
 * and the server clock, call the runtime, then read the outcome from the data and from events
 * caught by a probe object. The probe also plays the part of the animation layer: it receives the
 * flight events and decides when their callbacks run. Where no probe listens or no icon position
 * is known, the runtime has to finish by itself.
 */
#include <gtest/gtest.h>

#include "core/game_event_component.h"
#include "core/game_view_dialog_base.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "engine/preferences.h"
#include "engine/resources.h"
#include "engine/ui/rect_transform.h"
#include "runtime/economy_fixture.h"
#include "support/log_recorder.h"

namespace {

using qmtest::EconomyTest;
using Seconds = std::chrono::seconds;

UserData::DateTime At(long t) { return UserData::DateTime(Seconds(t)); }

// Every case starts with the last refill time at T0 and then moves the server clock to T0 +
// elapsed; the want fields are the state after one refresh.
struct RefillCase {
  const char* name;
  int energy;
  bool inCD;
  long elapsed;
  int wantEnergy;
  bool wantInCD;
  long wantLastTime;  // offset from T0
};

TEST_F(EconomyTest, RefillsWholeStepsOfServerTimeUpToTheCap) {
  // The cap is 5 and a step is 60 s. After 150 s two whole steps are paid, 2 + 2 = 4, and the last
  // time moves by 120 s so that the remaining 30 s still count. At the cap the countdown ends and
  // the last time stays as it was. A step is paid only once more than 60 s have gone by, so 60
  // gives nothing and 61 gives one.
  const RefillCase cases[] = {
      {"two steps carry the rest", 2, true, 150, 4, true, 120},
      {"reaching the cap stops the countdown", 2, true, 300, 5, false, 0},
      {"exactly one step is not yet a refill", 2, true, 60, 2, true, 0},
      {"one second past the step", 2, true, 61, 3, true, 60},
      {"above the cap only stops the countdown", 7, true, 600, 7, false, 0},
      {"below the cap without countdown starts it now", 3, false, 500, 3, true, 500},
      // The last time came from a clock that ran ahead: the step restarts now instead of stalling.
      {"a clock behind the last time restarts the step", 2, true, -400, 2, true, -400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetEnergy(c.energy);
    // Flag and time are set after the energy, so whatever SetEnergy did to them is overwritten.
    data->SetIsEnergyInCD(c.inCD);
    data->RecordEnergyTime(At(T0));
    ASSERT_TRUE(runtime->SyncServerTime(T0 + c.elapsed, true));
    runtime->RefreshEnergy();
    EXPECT_EQ(data->Energy(), c.wantEnergy);
    EXPECT_EQ(data->IsEnergyInCD(), c.wantInCD);
    EXPECT_EQ(data->GetLastEnergyTime(), At(T0 + c.wantLastTime));
  }
}

TEST_F(EconomyTest, ALastTimeInTheFutureNoLongerStallsTheRefill) {
  SetEnergy(2);
  data->SetIsEnergyInCD(true);
  data->RecordEnergyTime(At(T0 + 86400));
  ASSERT_TRUE(runtime->SyncServerTime(T0, true));
  // This refresh pays nothing but pulls the last time back from a day ahead to T0. Only then can
  // the 61 s that follow count as a full step.
  runtime->RefreshEnergy();
  ASSERT_TRUE(runtime->SyncServerTime(T0 + 61, true));
  runtime->RefreshEnergy();
  EXPECT_EQ(data->Energy(), 3);
  EXPECT_EQ(data->GetLastEnergyTime(), At(T0 + 60));
}

TEST_F(EconomyTest, RefillFollowsTheServerClockAcrossASync) {
  // The countdown starts on the device-seeded clock; the server's time then counts from there.
  SetEnergy(1);
  data->SetIsEnergyInCD(false);
  // Read before the first refresh, because the expected times below are all counted from this
  // moment.
  const long seeded = static_cast<long>(runtime->serverClock()->lastSyncServerTime);
  runtime->RefreshEnergy();
  ASSERT_TRUE(data->IsEnergyInCD());
  EXPECT_EQ(data->GetLastEnergyTime(), At(seeded));
  StepSeconds(10.0);
  runtime->RefreshEnergy();
  EXPECT_EQ(data->Energy(), 1);

  // 130 s hold two steps of 60 s, so energy goes from 1 to 3 and 10 s are left over.
  runtime->SyncServerTime(seeded + 130, true);
  runtime->RefreshEnergy();
  EXPECT_EQ(data->Energy(), 3);
  EXPECT_EQ(data->GetLastEnergyTime(), At(seeded + 120));
  // Real time between syncs moves the server clock too.
  StepSeconds(51.0);
  runtime->RefreshEnergy();
  // The 10 s left over and the 51 s just stepped make 61 s, just past one more step.
  EXPECT_EQ(data->Energy(), 4);
}

TEST_F(EconomyTest, ANonPositiveStepIsNoRefill) {
  // The elapsed time cannot be split into steps of 0 s, so the refresh must leave the energy alone
  // and only log, however much time has passed.
  LoadTuning(5, 0);
  qmtest::LogRecorder log;
  SetEnergy(2);
  data->SetIsEnergyInCD(true);
  data->RecordEnergyTime(At(T0));
  runtime->SyncServerTime(T0 + 1000, true);
  runtime->RefreshEnergy();
  EXPECT_EQ(data->Energy(), 2);
  EXPECT_TRUE(log.Contains("not positive"));
}

TEST_F(EconomyTest, RefreshAnnouncesTheEnergy) {
  std::vector<int> shown;
  auto* probe = GameEventComponent::Create(engine::GameObject::Create("Probe"));
  probe->Listen<UIEvents::UpdateEnergyUI>([&](const auto& e) { shown.push_back(e.value); });
  // 9 lies above the cap of 5, so no refill can change the number. The single entry in the list
  // also shows that setting the energy sends no event itself.
  SetEnergy(9);
  runtime->RefreshEnergy();
  EXPECT_EQ(shown, std::vector<int>{9});
}

class EnergyGateTest : public EconomyTest {
 protected:
  EnergyGateTest() {
    auto* probe = GameEventComponent::Create(engine::GameObject::Create("Probe"));
    probe->Listen<SceneEvents::OpenRewardedAdToEnergyDialog>([this](const auto& e) { offers.push_back(e.from); });
    events = probe;
  }
  GameEventComponent* events = nullptr;
  std::vector<std::string> offers;
};

TEST_F(EnergyGateTest, WithoutEnergyOpensTheOfferAndNeverCompletes) {
  SetEnergy(0);
  int completed = 0;
  EXPECT_FALSE(runtime->CheckAndConsumeEnergy(
      "map", true, {}, [&](bool) { ++completed; }, nullptr, nullptr));
  // The offer carries the caller's own tag, so the dialog can tell where it was opened from.
  EXPECT_EQ(offers, std::vector<std::string>{"map"});
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(data->Energy(), 0);
}

TEST_F(EnergyGateTest, TakesOneUnitAndStartsTheCountdown) {
  SetEnergy(5);
  data->SetIsEnergyInCD(false);
  std::vector<bool> completed;
  EXPECT_TRUE(runtime->CheckAndConsumeEnergy(
      "main", false, {}, [&](bool flew) { completed.push_back(flew); }, nullptr, nullptr));
  EXPECT_EQ(data->Energy(), 4);
  // Energy was at the cap with no countdown running; dropping to 4 is what starts it.
  EXPECT_TRUE(data->IsEnergyInCD());
  // The callback gets false because no flight was asked for.
  EXPECT_EQ(completed, std::vector<bool>{false});
  EXPECT_TRUE(offers.empty());
}

TEST_F(EnergyGateTest, FlyingEnergyCompletesWhenItLandsOrAtOnceWithoutAFlier) {
  SetEnergy(3);
  std::vector<bool> completed;
  // Nobody flies it: the caller still goes on.
  EXPECT_TRUE(runtime->CheckAndConsumeEnergy(
      "main", true, {}, [&](bool flew) { completed.push_back(flew); }, nullptr, nullptr));
  // The flag repeats that a flight was asked for, even though none took place.
  EXPECT_EQ(completed, std::vector<bool>{true});

  // With an icon position available the flight is announced: it starts at this position and goes
  // to the place the caller passed in.
  RuntimeHooks::energyIconWorldPosition = [] { return std::optional<engine::Vector3>(engine::Vector3{1, 2, 0}); };
  std::function<void()> land;
  engine::Vector3 from, to;
  events->Listen<UIEvents::PlayFlyEnergyAnim>([&](const auto& e) {
    from = e.fromPos;
    to = e.toPos;
    EXPECT_FLOAT_EQ(e.fromScale, 0.25f);
    EXPECT_FLOAT_EQ(e.toScale, 0.36f);
    EXPECT_FLOAT_EQ(e.flyTime, 0.5f);
    // The landing callback is held back, so the test can look at the state while the energy is
    // still in the air.
    land = e.onFlyEnd;
  });
  completed.clear();
  EXPECT_TRUE(runtime->CheckAndConsumeEnergy(
      "settlement", true, {5, 6, 0}, [&](bool flew) { completed.push_back(flew); }, nullptr, nullptr));
  // The unit is already on its way, but the caller may go on only after landing.
  EXPECT_TRUE(completed.empty());
  EXPECT_EQ(from, (engine::Vector3{1, 2, 0}));
  EXPECT_EQ(to, (engine::Vector3{5, 6, 0}));
  ASSERT_TRUE(land);
  land();
  EXPECT_EQ(completed, std::vector<bool>{true});
}

class CoinPayoutTest : public EconomyTest {
 protected:
  CoinPayoutTest() {
    events = GameEventComponent::Create(engine::GameObject::Create("Probe"));
    events->Listen<UIEvents::UpdateCoinUI>([this](const auto& e) {
      shown.push_back(e.value);
      // The balance marked as last is kept apart, since it is the one the display ends on.
      if (e.isLast) lastShown = e.value;
    });
  }
  GameEventComponent* events = nullptr;
  std::vector<int> shown;
  int lastShown = -1;
};

TEST_F(CoinPayoutTest, NothingForANonPositivePayout) {
  const int coins = data->Coin();
  // Comparing the version as well as the balance catches a write that leaves the number of coins
  // unchanged.
  const auto version = data->Version();
  int completed = 0;
  runtime->RewardAndPlayCoinAnim(
      {}, 0, 10, "rv", [&] { ++completed; }, true);
  runtime->RewardAndPlayCoinAnim(
      {}, -3, 10, "rv", [&] { ++completed; }, true);
  EXPECT_EQ(data->Coin(), coins);
  EXPECT_EQ(data->Version(), version);
  EXPECT_EQ(completed, 0);
  EXPECT_TRUE(shown.empty());
}

TEST_F(CoinPayoutTest, TheShownBalanceRisesCoinByCoinToTheNewBalance) {
  // The hook stands for the coin icon on screen, and its position is expected back as the target
  // of the flight.
  RuntimeHooks::coinIconWorldPosition = [] { return std::optional<engine::Vector3>(engine::Vector3{0, 9, 0}); };
  const int before = data->Coin();
  int completed = 0;
  int repeat = 0;
  events->Listen<UIEvents::PlayFlyCoinAnim>([&](const auto& e) {
    EXPECT_EQ(e.num, 25);
    EXPECT_EQ(e.to, (engine::Vector3{0, 9, 0}));
    EXPECT_TRUE(e.explode);
    repeat = e.repeat;
    // Acts as the flier: every coin reports its landing by index, then the whole flight reports
    // its end.
    for (int i = 0; i < e.repeat; ++i) e.onFlyEnd(i);
    e.onComplete();
  });
  runtime->RewardAndPlayCoinAnim(
      {3, 3, 0}, 25, 10, "daily_bouns", [&] { ++completed; }, true);
  EXPECT_EQ(data->Coin(), before + 25);
  EXPECT_EQ(repeat, 10);
  // The 25 coins are shown in 10 steps, one for each flying coin. The first step must already be
  // above the old balance and the last must hit the new one exactly.
  ASSERT_EQ(shown.size(), 10u);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
  EXPECT_GT(shown.front(), before);
  EXPECT_EQ(lastShown, before + 25);
  EXPECT_EQ(completed, 1);
}

TEST_F(CoinPayoutTest, ThePayoutCompletesWithoutACoinDisplayOrAFlier) {
  int completed = 0;
  const int before = data->Coin();
  // No icon position is set, so there is nowhere to fly to; the coins are still paid and the
  // callback still runs.
  runtime->RewardAndPlayCoinAnim(
      {}, 12, 10, "extra", [&] { ++completed; }, false);
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(data->Coin(), before + 12);

  // A display but no flier: every coin lands at once.
  RuntimeHooks::coinIconWorldPosition = [] { return std::optional<engine::Vector3>(engine::Vector3{}); };
  runtime->FlyCoinCommon(
      10, 20, 4, {}, [&] { ++completed; }, false);
  EXPECT_EQ(completed, 2);
  // From 10 to 20 with 4 coins is 2.5 a coin: 12.5, 15, 17.5 and 20. The halves are shown as the
  // even neighbour, 12 and 18. The list holds nothing from the first payout, which had no display
  // to update.
  EXPECT_EQ(shown, (std::vector<int>{12, 15, 18, 20}));
}

TEST_F(CoinPayoutTest, PayingTooMuchOpensTheCoinOffer) {
  int offers = 0;
  events->Listen<SceneEvents::OpenRewardedAdToCoinDialog>([&](const auto&) { ++offers; });
  data->AddCoin(50, "test");
  const int coins = data->Coin();
  // One coin more than the balance is refused and nothing is taken, so paying the exact balance
  // afterwards still works and leaves 0.
  EXPECT_FALSE(runtime->CommonComsumeCoin(coins + 1, "hint"));
  EXPECT_EQ(offers, 1);
  EXPECT_TRUE(runtime->CommonComsumeCoin(coins, "hint"));
  EXPECT_EQ(data->Coin(), 0);
  EXPECT_EQ(shown, std::vector<int>{0});
}

// The hall tab screen and another screen, told apart by their exact class.
class MainDialog : public GameViewDialogBase<DialogViewBase> {};
class OtherDialog : public GameViewDialogBase<DialogViewBase> {};

class DailyBonusTest : public EconomyTest {
 protected:
  DailyBonusTest() {
    // The base class has already created the runtime once, so this is the second launch of the
    // test.
    Relaunch();
    engine::Resources::RegisterTemplate("Dialogs/Hall", [](engine::Transform* parent) {
      auto* go = engine::GameObject::CreateWith<engine::RectTransform>("Hall", parent);
      go->AddComponent<DialogViewBase>();
      return go;
    });
  }
  ~DailyBonusTest() override {
    engine::Engine::Get().Reset();
    engine::Resources::UnregisterTemplate("Dialogs/Hall");
  }
  // A later launch: the first-launch flag read at wake is off.
  void Relaunch() {
    // Resetting drops the old runtime and the old probe, so the pointers are fetched anew and the
    // listener is attached again. The count of opened dialogs carries on.
    engine::Engine::Get().Reset();
    SingletonRegistry::ResetAllForTesting();
    runtime = GameRuntime::Instance();
    data = &runtime->GetUserData();
    events = GameEventComponent::Create(engine::GameObject::Create("Probe"));
    events->Listen<SceneEvents::OpenDailyBonusDialog>([this](const auto&) { ++opened; });
  }
  GameEventComponent* events = nullptr;
  int opened = 0;
};

TEST_F(DailyBonusTest, OfferedOnceANewLocalDayBegins) {
  ASSERT_FALSE(runtime->IsFirstEnterGame());
  UIManager::Instance()->PushDialog<MainDialog>("Hall");
  runtime->CheckDailyBonus();
  // The hall is on top and this is not the first launch, so the missing server time is the only
  // thing that holds the offer back.
  EXPECT_EQ(opened, 0) << "the device-seeded clock is not real";

  runtime->SyncServerTime(T0, true);
  data->UpdateCollectDailyBonusTime(At(T0));
  runtime->CheckDailyBonus();
  EXPECT_EQ(opened, 0) << "collected today";

  // Exactly 24 hours after the collection a new day has begun.
  runtime->SyncServerTime(T0 + 86400, true);
  runtime->CheckDailyBonus();
  EXPECT_EQ(opened, 1);

  RuntimeHooks::isGuideShowing = [] { return true; };
  runtime->CheckDailyBonus();
  EXPECT_EQ(opened, 1) << "the tutorial is showing";
}

TEST_F(DailyBonusTest, OnlyAHallScreenOnTopOffersIt) {
  runtime->SyncServerTime(T0, true);
  runtime->CheckDailyBonus();
  EXPECT_EQ(opened, 0) << "no screen";
  // The screen is built from the same template as the hall, so only its class can make the
  // difference.
  UIManager::Instance()->PushDialog<OtherDialog>("Hall");
  runtime->CheckDailyBonus();
  EXPECT_EQ(opened, 0);
}

TEST_F(DailyBonusTest, NeverOnTheFirstLaunch) {
  // The key was stored by an earlier launch. It has to go before Relaunch, because the new runtime
  // reads it while being created.
  engine::Preferences::DeleteKey("isFirstEnterGame");
  Relaunch();
  ASSERT_TRUE(runtime->IsFirstEnterGame());
  UIManager::Instance()->PushDialog<MainDialog>("Hall");
  // Hall screen and server time are both in place here, so nothing but the first launch can keep
  // the offer away.
  runtime->SyncServerTime(T0, true);
  runtime->CheckDailyBonus();
  EXPECT_EQ(opened, 0);
}

}  // namespace
