#include "runtime/pay_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/deploy_settings.h"
#include "core/event_manager.h"
#include "data/account_events.h"
#include "platform/desktop/desktop_native_plugin.h"
#include "runtime/game_runtime.h"
#include "runtime/game_server_calls.h"
#include "data/player_scene_events.h"
#include "support/core_scene_test.h"
#include "support/full_disk.h"
#include "support/game_server_stand_in.h"
#include "support/shipping_offers.h"

namespace {

using Reason = PayManager::Reason;

class PayManagerTest : public qmtest::CoreSceneTest {
 protected:
  PayManagerTest() {
    DesktopNativePlugin::Get().ResetForTesting();
    NetwrokManager::Instance();
    server.Start();
    runtime = GameRuntime::Instance();
    Account account = Account::Create();
    account.SetUserId(42);
    account.SetAuthorCode("code-42");
    account.SetIsLogin(true);
    runtime->SetAccount(account);
    pay = PayManager::Instance();
    pay->Init();
  }
  ~PayManagerTest() override { DesktopNativePlugin::Get().ResetForTesting(); }
  void StepUntilSeen(std::size_t n) {
    ASSERT_TRUE(qmtest::StepUntilAnswered([this] { return server.Seen(); }, n, [this] { Step(); }));
  }
  struct Result {
    bool success;
    std::string text;
    Reason reason;
  };
  void Buy(std::vector<Result>& out, const std::string& userId = "42") {
    pay->DoPay("0.99", "1", "coins_1", "Coins", userId, "game", "google", [&out](bool ok, std::string text, Reason r) {
      out.push_back({ok, std::move(text), r});
    });
  }

  qmtest::RecordingGameServer server;
  GameRuntime* runtime = nullptr;
  PayManager* pay = nullptr;
};

TEST_F(PayManagerTest, EachResultMessageGivesItsOutcomeOnce) {
  const std::vector<std::tuple<std::string, bool, Reason>> cases = {
      // Callers read the reason only on a failure: a success carries PAY_FAILED.
      {"1", true, Reason::PAY_FAILED},
      {"2", false, Reason::PAY_CANCEL},
      {"3", false, Reason::GOOGLE_PAY_GET_BILLING_POINT_FAILED},
      {"5", false, Reason::GOOGLE_PAY_QEURYSKU_SERVICE_CONNECT_FAILED},
      {"6", false, Reason::PAY_FAILED},
      {"0,time out", false, Reason::PAY_FAILED},
      {"", false, Reason::PAY_FAILED},
  };
  for (const auto& [msg, success, reason] : cases) {
    SCOPED_TRACE(msg);
    std::vector<Result> results;
    DesktopNativePlugin::Get().ScriptPayLost();  // the test answers for the plug-in
    Buy(results);
    ASSERT_TRUE(pay->Paying());
    const std::string orderId = pay->CpOrderId();
    EXPECT_EQ(DesktopNativePlugin::Get().Calls().back().args.back(), orderId);
    Buy(results);  // one payment at a time: the second is refused at once, the first goes on
    ASSERT_EQ(results.size(), 1u);
    EXPECT_FALSE(results[0].success);
    EXPECT_EQ(results[0].reason, Reason::PAY_FAILED);
    EXPECT_EQ(pay->CpOrderId(), orderId);
    EXPECT_TRUE(pay->Paying());
    results.clear();
    engine::NativeMessages::Post("PayManager", "OnPayCallback", msg);
    engine::NativeMessages::Post("PayManager", "OnPayCallback", "1");  // a duplicate
    Step();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].success, success);
    EXPECT_EQ(results[0].text, orderId);
    EXPECT_EQ(results[0].reason, reason);
    EXPECT_FALSE(pay->Paying());
  }
  std::vector<Result> results;
  Buy(results, "-1");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].reason, Reason::NO_LOGIN);
  EXPECT_FALSE(pay->Paying());
}

TEST_F(PayManagerTest, AResultThatNeverComesTimesOutAndFreesTheNextPurchase) {
  for (int i = 0; i < 3; ++i) DesktopNativePlugin::Get().ScriptPayLost();
  std::vector<Result> results;
  Buy(results);
  StepSeconds(pay->timeout - 1.0);
  EXPECT_TRUE(pay->Paying());
  EXPECT_TRUE(results.empty());
  StepSeconds(1.1);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].success);
  EXPECT_EQ(results[0].reason, Reason::PAY_FAILED);
  Buy(results);
  EXPECT_TRUE(pay->Paying());
  engine::NativeMessages::Post("PayManager", "OnPayCallback", "1");
  Step();
  EXPECT_EQ(results.size(), 2u);
  // The first payment's time-out does not end the second.
  Buy(results);
  StepSeconds(pay->timeout / 2);
  EXPECT_TRUE(pay->Paying());
}

TEST_F(PayManagerTest, TheDesktopFailsPaymentsWhenItsDeploymentSaysSo) {
  DeploySettings::SetOverrideForTesting("desktop_pay_fail", "true");
  std::vector<Result> results;
  Buy(results);
  Step();
  DeploySettings::SetOverrideForTesting("desktop_pay_fail", "false");
  ASSERT_EQ(results.size(), 1u);
  EXPECT_FALSE(results[0].success);
  EXPECT_EQ(results[0].reason, Reason::PAY_FAILED);
  EXPECT_FALSE(pay->Paying());
}

TEST_F(PayManagerTest, ReconciliationDeliversOnlyWhatWasNeverRecordedHere) {
  UserData& user = runtime->GetUserData();
  Order recorded;
  recorded.orderId = "done-here";
  recorded.state = 1;
  user.AddShippedOrder(recorded);
  Order known;
  known.orderId = "known";
  known.state = 1;
  user.AddShippedOrder(known);
  server.SetReply(R"({"code":0,"data":[
    {"orderId":"new","prodId":"coins_1","platformOrder":"p1","prodPrice":0.99,"prodCount":"1","state":0},
    {"orderId":"done-here","prodId":"coins_1","platformOrder":"p2","prodPrice":0.99,"prodCount":"1","state":0},
    {"orderId":"known","prodId":"coins_1","platformOrder":"p3","prodPrice":0.99,"prodCount":"1","state":1},
    {"orderId":"elsewhere","prodId":"coins_1","platformOrder":"p4","prodPrice":0.99,"prodCount":"1","state":1}]})");
  qmtest::ShippingOffers offers;
  pay->CheckReplenishment();
  pay->CheckReplenishment();  // one check at a time
  StepUntilSeen(2);           // the list, then the mark of the order delivered here
  EXPECT_EQ(offers.orderIds, std::vector<std::string>{"new"});
  EXPECT_EQ(offers.dialogs, 1);
  EXPECT_FALSE(user.HasShippedOrder("known"));
  EXPECT_TRUE(user.HasShippedOrder("done-here"));
  const auto seen = server.Calls();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].name, "get_orders_data");
  EXPECT_EQ(seen[0].body["authorCode"], "code-42");
  EXPECT_EQ(seen[1].name, "mark_order");
  EXPECT_EQ(seen[1].body["orderId"], "done-here");
}

// An order the reply does not hold whole (a state written as text read as 0 once, "paid, not
// delivered") is refused by both order calls, never delivered.
TEST_F(PayManagerTest, AnOrderWhoseFieldsDoNotReadIsRefusedNotDelivered) {
  const char* bad[] = {
      R"({"orderId":"o","prodId":"coins_1","state":"1"})",
      R"({"orderId":"o","prodId":"coins_1"})",
      R"({"orderId":"o","prodId":"coins_1","state":0.5})",
      R"({"orderId":"o","prodId":"coins_1","state":null})",
      R"({"orderId":7,"prodId":"coins_1","state":0})",
      R"({"orderId":"","prodId":"coins_1","state":0})",
      R"({"orderId":"o","state":0})",
      R"({"orderId":"o","prodId":"coins_1","prodPrice":"0.99","state":0})",
      R"({"orderId":"o","prodId":"coins_1","prodCount":1,"state":0})",
  };
  qmtest::ShippingOffers offers;
  std::size_t sent = 0;
  for (const char* order : bad) {
    SCOPED_TRACE(order);
    server.SetReply(std::string(R"({"code":0,"data":)") + order + "}");
    std::optional<bool> read;
    pay->GetOrderData("o", [&](bool ok, const Order&) { read = ok; });
    ASSERT_TRUE(qmtest::PollUntil([&] { return read.has_value(); }, [this] { Step(); }));
    EXPECT_EQ(read, false);
    server.SetReply(
        std::string(R"({"code":0,"data":[)") + order +
        R"(,{"orderId":"good","prodId":"coins_1","platformOrder":"p","prodPrice":1,"prodCount":"1","state":0.0}]})");
    offers.orderIds.clear();
    sent += 2;
    pay->CheckReplenishment();
    StepUntilSeen(sent);
    Step(2);
    EXPECT_EQ(offers.orderIds, std::vector<std::string>{"good"});
  }
}

// On a first start the hall asks for the order check before the login is done: nothing goes out
// with an id of -1 and no code; the check runs once the account has synced.
TEST_F(PayManagerTest, TheOrderCallsWaitForTheLogin) {
  Account loggedOut = Account::Create();
  runtime->SetAccount(loggedOut);
  std::optional<bool> read;
  pay->GetOrderData("o", [&](bool ok, const Order&) { read = ok; });
  EXPECT_EQ(read, false);
  pay->MarkOrder("o");
  pay->CheckReplenishment();
  EXPECT_FALSE(pay->Checking());
  Step(5);
  EXPECT_EQ(server.Seen(), 0u);

  Account account = Account::Create();
  account.SetUserId(42);
  account.SetAuthorCode("code-42");
  account.SetIsLogin(true);
  runtime->SetAccount(account);
  EventManager::GlobalSend(AccountEvents::SyncAccountSuccess::Create());
  StepUntilSeen(1);
  EventManager::GlobalSend(AccountEvents::SyncAccountSuccess::Create());  // asked once, run once
  Step(5);
  const auto seen = server.Calls();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].name, "get_orders_data");
  EXPECT_EQ(seen[0].body["userId"], 42);
  EXPECT_EQ(seen[0].body["authorCode"], "code-42");
}

TEST_F(PayManagerTest, ADeliveryIsSavedWithItsGoodsBeforeTheMarkAndNeverRepeated) {
  Order order;
  order.orderId = "o-1";
  order.prodId = "coins_1";
  int goods = 0;
  EXPECT_TRUE(pay->DeliverOrder(order, [&] { ++goods; }));
  // What is on disk already holds the record, before any mark reply.
  UserData fromDisk;
  fromDisk.Init(GameRuntime::GetUserDataFilePath());
  EXPECT_TRUE(fromDisk.HasShippedOrder("o-1"));
  EXPECT_FALSE(pay->DeliverOrder(order, [&] { ++goods; }));
  EXPECT_EQ(goods, 1);
  StepUntilSeen(2);
  const auto seen = server.Calls();
  EXPECT_EQ(seen[0].name, "mark_order");
  EXPECT_EQ(seen[1].name, "mark_order");
}

// A paid order whose save the disk refused is not confirmed: with the mark sent, a kill before the
// retry would lose the purchase for good, since the server offers a marked order no more.
TEST_F(PayManagerTest, AnOrderWhoseSaveIsRefusedIsMarkedOnlyOnceItIsOnDisk) {
  qmtest::FullDisk disk;
  Order order;
  order.orderId = "o-2";
  order.prodId = "coins_1";
  UserData& user = runtime->GetUserData();
  const int coins = user.Coin();
  EXPECT_TRUE(pay->DeliverOrder(order, [&] { user.AddCoin(40, "shop"); }));
  EXPECT_EQ(user.Coin(), coins + 40) << "the game goes on with the goods in memory";
  // The order check finds the order still open on the server and marks it again: still not saved.
  EXPECT_FALSE(pay->DeliverOrder(order, nullptr));
  StepSeconds(0.3);
  EXPECT_EQ(server.Seen(), 0u) << "nothing is confirmed before the delivery is on disk";
  EXPECT_FALSE(FileUtilEx::CheckFileExits(GameRuntime::GetUserDataFilePath()));

  disk.SetFull(false);
  EXPECT_FALSE(pay->DeliverOrder(order, nullptr));
  UserData fromDisk;
  fromDisk.Init(GameRuntime::GetUserDataFilePath());
  EXPECT_TRUE(fromDisk.HasShippedOrder("o-2"));
  EXPECT_EQ(fromDisk.Coin(), coins + 40);
  StepUntilSeen(1);
  const auto seen = server.Calls();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].name, "mark_order");
  EXPECT_EQ(seen[0].body["orderId"], "o-2");
}

}  // namespace
