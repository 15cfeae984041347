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

// No sender exists yet: what counts is that a listener reads the orders it was sent, also from the
// pooled object a later Create hands out again (never a stale list).
TEST_F(AccountEventsTest, ShippingDialogListenerReadsOnlyTheOrdersOfItsOwnSend) {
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
  auto e = SceneEvents::OpenShippingDialog::Create(orders);
  orders.clear();  // the caller's list is its own
  bus.Send(std::move(e));
  std::vector<Order> one(1);
  one[0].orderId = "o3";
  bus.Send(SceneEvents::OpenShippingDialog::Create(one));
  bus.Send(SceneEvents::OpenShippingDialog::Create({}));
  EXPECT_EQ(heard, (std::vector<std::vector<std::string>>{{"o1", "o2"}, {"o3"}, {}}));
}

}  // namespace
