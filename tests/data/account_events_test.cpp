#include "data/account_events.h"

#include <gtest/gtest.h>

#include "core/event_manager.h"
#include "core/event_object_pool.h"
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

// The orders reach the listener, and the pooled event kept for the next send holds none of them
// (a spare used to keep its last orders alive until the next Create).
TEST_F(AccountEventsTest, ShippingOrdersReachTheListenerAndDoNotStayInThePooledEvent) {
  EventManager& bus = *EventManager::Instance();
  std::vector<std::vector<std::string>> heard;
  auto handle = bus.Listen<SceneEvents::OpenShippingDialog>([&](const SceneEvents::OpenShippingDialog& e) {
    std::vector<std::string> ids;
    for (const auto& order : e.orders) ids.push_back(order.orderId);
    heard.push_back(ids);
  });
  std::vector<Order> orders(2);
  orders[0].orderId = "o1";
  orders[1].orderId = "o2";
  bus.Send(SceneEvents::OpenShippingDialog::Create(orders));
  std::vector<Order> one(1);
  one[0].orderId = "o3";
  bus.Send(SceneEvents::OpenShippingDialog::Create(one));
  EXPECT_EQ(heard, (std::vector<std::vector<std::string>>{{"o1", "o2"}, {"o3"}}));
  auto spare = EventObjectPool::Instance().GetNew<SceneEvents::OpenShippingDialog>();
  EXPECT_TRUE(spare->orders.empty());
}

}  // namespace
