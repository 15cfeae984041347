#include "core/bi_events.h"

#include <gtest/gtest.h>

#include <set>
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

// The names the analytics back ends know the events by: a changed or shared name splits or merges
// a report, so every class is listed, and no two share one.
TEST(BIEvents, EveryAnalyticsEventHasItsOwnName) {
  using namespace BIEvents;
  const std::vector<std::pair<const char*, const char*>> names = {
      {LogLoadingEnd::type, "loading_end"},
      {LogEnterMain::type, "enter_main"},
      {LogEnterMap::type, "enter_map"},
      {LogCrossEnterLevel::type, "cross_enter_level"},
      {LogConnectEnterLevel::type, "connect_enter_level"},
      {LogSpellEnterLevel::type, "spell_enter_level"},
      {LogStackEnterLevel::type, "stack_enter_level"},
      {LogCrossPassLevel::type, "cross_pass_level"},
      {LogConnectPassLevel::type, "connect_pass_level"},
      {LogSpellPassLevel::type, "spell_pass_level"},
      {LogStackPassLevel::type, "stack_pass_level"},
      {LogSocialLogin::type, "social_login"},
      {LogSocialLogOut::type, "social_logout"},
      {LogCoinGet::type, "coin_get"},
      {LogCoinCost::type, "coin_cost"},
      {LogInsertAd::type, "insert_ad"},
      {LogRewardAd::type, "rv_ad"},
      {LogBannerAd::type, "banner_ad"},
      {LogTapBtn::type, "tap_btn"},
      {LogTapTab::type, "tap_tab"},
      {LogDailyReward::type, "daily_reward"},
      {LogTapRvCoinBtn::type, "tap_rv_coin_btn"},
      {LogTapRvCoinGameBtn::type, "tap_rv_coin_game_btn"},
      {GetItem::type, "get_item"},
      {IAPStart::type, "iap_start"},
      {IAPFinish::type, "iap_finish"},
      {IAPBudan::type, "iap_budan"},
      {LogUIOpen::type, "ui_open"},
      {LogSkinChange::type, "skin_change"},
  };
  std::set<std::string> seen;
  for (const auto& [actual, expected] : names) {
    EXPECT_STREQ(actual, expected);
    EXPECT_TRUE(seen.insert(actual).second) << actual << " names two events";
  }
}

TEST(BIEvents, ReasonNames) {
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
