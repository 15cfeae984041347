#include "data/account_events.h"

#include <gtest/gtest.h>

#include "core/event_manager.h"
#include "core/game_utils.h"
#include "data/player_scene_events.h"
#include "support/core_scene_test.h"

namespace {

using AccountEventsTest = qmtest::CoreSceneTest;

TEST_F(AccountEventsTest, LoginRequestWithoutCallbackReachesItsListener) {
  EventManager& bus = *EventManager::Instance();
  int heard = -1;
  auto handle = bus.Listen<AccountEvents::RequestLoginEvent>([&](const AccountEvents::RequestLoginEvent& e) {
    heard = e.type;
    GameUtils::SafeCall(e.callback, true);
  });
  bus.Send(AccountEvents::RequestLoginEvent::Create(Account::facebook, nullptr));
  EXPECT_EQ(heard, Account::facebook);
}

TEST_F(AccountEventsTest, ShippingDialogCarriesItsOwnCopyOfTheOrders) {
  std::vector<Order> orders(2);
  orders[0].orderId = "o1";
  orders[1].orderId = "o2";
  auto e = SceneEvents::OpenShippingDialog::Create(orders);
  orders.clear();
  ASSERT_EQ(e->orders.size(), 2u);
  EXPECT_EQ(e->orders[1].orderId, "o2");
}

}  // namespace
