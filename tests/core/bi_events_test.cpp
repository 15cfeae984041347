#include "core/bi_events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/event_manager.h"
#include "core/iap_events.h"
#include "support/core_scene_test.h"

namespace {

using BIEventsBus = qmtest::CoreSceneTest;

// No analytics sender exists yet: what a listener reads is what Create was given, in Create's
// order, also from the pooled object a second Create hands out again.
TEST_F(BIEventsBus, ListenersReadEveryFieldOfCreateAlsoFromAReusedEvent) {
  EventManager& bus = *EventManager::Instance();
  std::vector<std::string> seen;
  auto items = bus.Listen<BIEvents::GetItem>([&](const BIEvents::GetItem& e) {
    seen.push_back(std::string(ToString(e.reason)) + ":" + std::to_string(e.hint1) + "," + std::to_string(e.hint2) +
                   "," + std::to_string(e.hint3));
  });
  auto levels = bus.Listen<BIEvents::LogCrossEnterLevel>(
      [&](const BIEvents::LogCrossEnterLevel& e) { seen.push_back("lv" + std::to_string(e.lv)); });
  bus.Send(BIEvents::GetItem::Create(BIEvents::GetItem::Reason::IAP, 1, 2, 3));
  bus.Send(BIEvents::GetItem::Create(BIEvents::GetItem::Reason::IAP, 0, 5, 0));
  bus.Send(BIEvents::LogCrossEnterLevel::Create(42));
  bus.Send(BIEvents::LogCrossEnterLevel::Create(1));
  EXPECT_EQ(seen, (std::vector<std::string>{"IAP:1,2,3", "IAP:0,5,0", "lv42", "lv1"}));
}

TEST(BIEvents, AnalyticsNamesAndReasonNames) {
  EXPECT_STREQ(BIEvents::LogRewardAd::type, "rv_ad");
  EXPECT_STREQ(BIEvents::LogSocialLogOut::type, "social_logout");
  EXPECT_STREQ(BIEvents::IAPBudan::type, "iap_budan");
  EXPECT_STREQ(BIEvents::LogTapRvCoinGameBtn::type, "tap_rv_coin_game_btn");

  EXPECT_STREQ(ToString(BIEvents::LogEnterMap::Mode::STACK), "STACK");
  EXPECT_STREQ(ToString(BIEvents::LogRewardAd::Reason::LV_GET_COINS), "LV_GET_COINS");
  EXPECT_STREQ(ToString(BIEvents::LogCoinCost::Reason::ENERGY), "ENERGY");
  // Tap reasons start at 1.
  EXPECT_STREQ(ToString(BIEvents::LogTapBtn::Reason::SETTING), "SETTING");
  EXPECT_STREQ(ToString(BIEvents::LogTapBtn::Reason::SHOP), "SHOP");
  EXPECT_STREQ(ToString(static_cast<BIEvents::LogTapBtn::Reason>(0)), "");
  EXPECT_STREQ(ToString(BIEvents::IAPFinish::Reason::NO_LOGIN), "NO_LOGIN");
  EXPECT_STREQ(ToString(static_cast<BIEvents::IAPFinish::Reason>(9)), "");
}

TEST(IapEvents, PayCreateTakesTheOrderIdLast) {
  std::string got;
  auto e = IapEvents::Pay::Create(
      "0.99", "1", "coins_1", "Coins", "77", "game", "google",
      [&](bool ok, std::string msg, BIEvents::IAPFinish::Reason reason) {
        got = (ok ? "ok:" : "fail:") + msg + ":" + ToString(reason);
      },
      "order-5");
  EXPECT_EQ(e->cpOrderId, "order-5");
  EXPECT_EQ(e->price, "0.99");
  EXPECT_EQ(e->prodCount, "1");
  EXPECT_EQ(e->prodId, "coins_1");
  EXPECT_EQ(e->productName, "Coins");
  EXPECT_EQ(e->userId, "77");
  EXPECT_EQ(e->gameId, "game");
  EXPECT_EQ(e->payType, "google");
  e->callback(false, "cancelled", BIEvents::IAPFinish::Reason::PAY_CANCEL);
  EXPECT_EQ(got, "fail:cancelled:PAY_CANCEL");
}

}  // namespace
