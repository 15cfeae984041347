#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/netwrok_manager.h"
#include "data/player_scene_events.h"
#include "platform/desktop/desktop_native_plugin.h"
#include "runtime/game_runtime.h"
#include "runtime/pay_manager.h"
#include "support/game_server_round_trip.h"
#include "support/shipping_offers.h"
#include "support/loopback_http_server.h"

namespace {

// The game's order check against our game server, for a player with more orders than one reply
// of the list holds.
class OrderCheckRoundTripTest : public qmtest::GameServerRoundTripTest {};

// Every paid order still to deliver reaches the delivery dialog, wherever it stands among the
// thousands delivered, and the record of the latest delivery made here goes once the server has it.
TEST_F(OrderCheckRoundTripTest, APlayerOfManyOrdersIsOfferedEveryPaidOne) {
  ASSERT_TRUE(fx.ok);
  DesktopNativePlugin::Get().ResetForTesting();
  NetwrokManager::Instance();
  RouteToTheServer();
  const auto guest = fx.NewGuest();
  constexpr int kOrders = 9000;
  const std::vector<int> open = {17, 5000, kOrders - 10};
  ASSERT_TRUE(qmtest::SeedOrders(fx.options.dbPath, guest.userId, kOrders, [&](int n) {
    return std::find(open.begin(), open.end(), n) != open.end();
  }));
  GameRuntime* runtime = GameRuntime::Instance();
  Account account = Account::Create();
  account.SetUserId(static_cast<int>(guest.userId));
  account.SetAuthorCode(guest.authorCode);
  account.SetIsLogin(true);
  runtime->SetAccount(account);
  Order latest;
  latest.orderId = qmtest::OrderId(guest.userId, kOrders - 1);
  latest.state = 1;
  runtime->GetUserData().AddShippedOrder(latest);
  PayManager* pay = PayManager::Instance();
  pay->Init();

  qmtest::ShippingOffers offers;
  pay->CheckReplenishment();
  ASSERT_TRUE(qmtest::PollUntil([&] { return offers.dialogs > 0; }, [this] { Step(); }, 30.0));
  std::vector<std::string> expected;
  for (int n : open) expected.push_back(qmtest::OrderId(guest.userId, n));
  EXPECT_EQ(offers.orderIds, expected);
  EXPECT_FALSE(runtime->GetUserData().HasShippedOrder(latest.orderId));
}

}  // namespace
