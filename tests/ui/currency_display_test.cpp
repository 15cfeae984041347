#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <functional>
#include <string>

#include "core/event_manager.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "data/localization_manager.h"
#include "engine/ui/text.h"
#include "runtime/economy_fixture.h"
#include "support/screen_checks.h"
#include "ui/currency_display_template.h"
#include "ui/expiration_timer.h"
#include "ui/game_energy_view.h"
#include "ui/game_money_view.h"

namespace {

using Seconds = std::chrono::seconds;

class CurrencyDisplayTest : public qmtest::EconomyTest {
 protected:
  static constexpr int STEP = 1800;

  CurrencyDisplayTest() {
    LoadTuning(5, STEP);
    UIManager::Instance();
    EXPECT_TRUE(runtime->SyncServerTime(T0, true));
    Step();
  }

  GameEnergyView* MakeEnergy(int energy, long lastEnergyAgo) {
    SetEnergy(energy);
    data->SetIsEnergyInCD(energy < 5);
    data->RecordEnergyTime(UserData::DateTime(Seconds(T0 - lastEnergyAgo)));
    // The server clock reads exactly T0 for the rest of this frame.
    EXPECT_TRUE(runtime->SyncServerTime(T0, true));
    return CurrencyDisplayTemplate::Energy(UIManager::Instance()->overlayTrans(), {0, 0});
  }
  static std::string TimerText(GameEnergyView* v) { return v->timerText->text(); }
};

// Coins and energy count up to the most an int holds: the pills hold that on one line, clear of
// their round ends, the energy's with its countdown under it.
TEST_F(CurrencyDisplayTest, ThePillsHoldTheMostTheyCanCount) {
  GameEnergyView* energy = MakeEnergy(INT_MAX, 0);
  data->SetIsEnergyInCD(true);
  GameMoneyView* coins = CurrencyDisplayTemplate::Money(UIManager::Instance()->overlayTrans(), {0, 300});
  coins->SetMoney(INT_MAX);
  Step(2);
  ASSERT_EQ(energy->energyText->text(), std::to_string(INT_MAX));
  ASSERT_EQ(coins->moneyText->text(), std::to_string(INT_MAX));
  const auto overlaps = qmtest::Overlaps();
  EXPECT_TRUE(overlaps.empty()) << qmtest::Describe(overlaps);
}

TEST_F(CurrencyDisplayTest, FormatsTheRemainingTime) {
  struct Case {
    double seconds;
    bool showHour;
    const char* text;
  } cases[] = {
      {1200, false, "20:00"}, {2 * 3600 + 5 * 60, false, "125:00"}, {0.4, false, "00:00"}, {-5, false, "00:00"},
      {-5, true, "00:00:00"}, {26 * 3600 + 61, true, "26:01:01"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpirationTimer::Format(c.seconds, c.showHour), c.text) << c.seconds;
}

TEST_F(CurrencyDisplayTest, CountsDownToTheNextUnitOrShowsFull) {
  GameEnergyView* view = MakeEnergy(4, 600);
  EXPECT_EQ(view->energyText->text(), "4");
  EXPECT_EQ(TimerText(view), "20:00");
  StepSeconds(0.5);
  EXPECT_EQ(TimerText(view), "19:59");

  SetEnergy(5);
  EventManager::GlobalSend(UIEvents::UpdateUIImmediately::Create());
  EXPECT_EQ(TimerText(view), LocalizationManager::Instance()->Translate("TID_UI_FULL"));
  EXPECT_FALSE(view->timer->IsRunning());
  EXPECT_EQ(view->energyText->text(), "5");
}

TEST_F(CurrencyDisplayTest, AtTheBoundaryTheCountdownLooksAgainAndTheNextTickRefills) {
  // Exactly one step since the last unit, on a clock that does not move inside the frame: equal is
  // not yet a refill, so the countdown ends, re-arms at the end it reached and keeps looking; the
  // next tick, once the step has passed, pays the unit and counts toward the next.
  GameEnergyView* view = MakeEnergy(3, STEP);
  EXPECT_EQ(data->Energy(), 3);
  EXPECT_EQ(TimerText(view), "00:00");
  EXPECT_TRUE(view->timer->IsRunning());
  StepSeconds(0.25);
  EXPECT_EQ(data->Energy(), 4);
  EXPECT_EQ(view->energyText->text(), "4");
  EXPECT_EQ(TimerText(view), "29:59");
  EXPECT_TRUE(view->timer->IsRunning());
}

TEST_F(CurrencyDisplayTest, ATimerReArmedToAReachedEndFromItsActionDoesNotRecurse) {
  auto* go = engine::GameObject::Create("Timer");
  auto* timer = go->AddComponent<ExpirationTimer>();
  int calls = 0;
  const DateTime past = runtime->GetServerTimeUTC().AddSeconds(-1);
  std::function<void()> again = [&] {
    ++calls;
    timer->Init(past, again, false, true);
  };
  timer->Init(past, again, false, true);
  EXPECT_EQ(calls, 1);
  // It keeps looking on its own ticks, one call per tick.
  StepSeconds(0.35);
  EXPECT_GE(calls, 3);
  EXPECT_LE(calls, 5);
}

TEST_F(CurrencyDisplayTest, AHiddenCountdownIsRightAgainWhenItShows) {
  GameEnergyView* view = MakeEnergy(4, 600);
  view->gameObject()->SetActive(false);
  StepSeconds(5.5);
  view->gameObject()->SetActive(true);
  EXPECT_EQ(TimerText(view), "19:54");
  StepSeconds(1.0);
  EXPECT_EQ(TimerText(view), "19:53");
}

TEST_F(CurrencyDisplayTest, CoinUpdatesPulseOnceAndTheNewestDisplayIsTheTarget) {
  GameMoneyView* first = CurrencyDisplayTemplate::Money(UIManager::Instance()->overlayTrans(), {0, 0});
  GameMoneyView* second = CurrencyDisplayTemplate::Money(UIManager::Instance()->overlayTrans(), {0, 200});
  EXPECT_EQ(GameMoneyView::Current(), second);
  using Type = UIEvents::UpdateCoinUI::UpdateType;
  auto scale = [second] { return second->moneyText->transform()->localScale().x; };
  EventManager::GlobalSend(UIEvents::UpdateCoinUI::Create(10, Type::ZoomInOut, false));
  // One pulse: up to 1.1 within 0.05 s ...
  StepSeconds(0.05);
  EXPECT_GT(scale(), 1.05f);
  EventManager::GlobalSend(UIEvents::UpdateCoinUI::Create(11, Type::ZoomInOut, true));
  EXPECT_EQ(second->moneyText->text(), "11");
  EXPECT_EQ(first->moneyText->text(), "11");
  // ... and back by 0.1 s: the second update did not start another.
  StepSeconds(0.06);
  EXPECT_FLOAT_EQ(scale(), 1.0f);

  engine::DestroyImmediate(second->gameObject());
  EXPECT_EQ(GameMoneyView::Current(), first);
  EventManager::GlobalSend(UIEvents::UpdateCoinUI::Create(12, Type::Immediately, false));
  EXPECT_EQ(first->moneyText->text(), "12");
}

}  // namespace
