#include "runtime/hint_payment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/event_manager.h"
#include "core/ui_events.h"
#include "screens/screens_fixture.h"

namespace {

class HintPaymentTest : public qmtest::ScreensTest {
 protected:
  HintPaymentTest() {
    listeners.push_back(EventManager::Instance()->Listen<UIEvents::UpdateCoinUI>(
        [this](const UIEvents::UpdateCoinUI& e) { shownCoins.push_back(e.value); }));
  }
  void ClearBoosters() {
    for (BoosterType type :
         {BoosterType::StackHint1, BoosterType::StackHint2, BoosterType::StackHint3, BoosterType::CrossHint1,
          BoosterType::CrossHint2, BoosterType::CrossHint3, BoosterType::ConnectHint1, BoosterType::ConnectHint2,
          BoosterType::ConnectHint3, BoosterType::SpellHint1, BoosterType::SpellHint2}) {
      data->ConsumeBooster(type, data->BoosterCount(type));
    }
  }
  std::vector<int> shownCoins;
};

// Every mode pays a hint the same way: its own booster first, else the price in coins, else nothing.
TEST_F(HintPaymentTest, EveryModePaysABoosterFirstThenCoinsElseNothing) {
  struct Mode {
    const char* name;
    BoosterType booster;
    BoosterType otherKind;  // a booster of another hint, which never pays for this one
    int price;
    const char* reason;
  };
  const Mode modes[] = {{"stack", BoosterType::StackHint2, BoosterType::StackHint1, 30, "stack_hint2"},
                        {"cross", BoosterType::CrossHint3, BoosterType::CrossHint1, 60, "cross_hint3"},
                        {"connect", BoosterType::ConnectHint1, BoosterType::ConnectHint2, 20, "connect_hint1"},
                        {"spell", BoosterType::SpellHint2, BoosterType::SpellHint1, 30, "spell_hint2"}};
  for (const Mode& m : modes) {
    ClearBoosters();
    SetCoins(100);
    data->AddBooster(m.booster, 1);
    data->AddBooster(m.otherKind, 1);
    shownCoins.clear();
    BoosterType used = m.otherKind;
    ASSERT_TRUE(HintPayment::CanPay(*data, {m.booster}, m.price)) << m.name;
    EXPECT_EQ(HintPayment::Pay(*data, {m.booster}, m.price, m.reason, used), HintPayment::Paid::Booster) << m.name;
    EXPECT_EQ(used, m.booster) << m.name;
    EXPECT_EQ(data->BoosterCount(m.booster), 0) << m.name;
    EXPECT_EQ(data->BoosterCount(m.otherKind), 1) << m.name;
    EXPECT_EQ(data->Coin(), 100) << m.name;
    EXPECT_TRUE(shownCoins.empty()) << m.name;

    EXPECT_EQ(HintPayment::Pay(*data, {m.booster}, m.price, m.reason, used), HintPayment::Paid::Coins) << m.name;
    EXPECT_EQ(data->Coin(), 100 - m.price) << m.name;
    EXPECT_EQ(shownCoins, std::vector<int>{100 - m.price}) << m.name;

    SetCoins(m.price - 1);
    EXPECT_FALSE(HintPayment::CanPay(*data, {m.booster}, m.price)) << m.name;
    EXPECT_EQ(HintPayment::Pay(*data, {m.booster}, m.price, m.reason, used), HintPayment::Paid::Refused) << m.name;
    EXPECT_EQ(data->Coin(), m.price - 1) << m.name;
    EXPECT_EQ(data->BoosterCount(m.otherKind), 1) << m.name;
  }
}

}  // namespace
