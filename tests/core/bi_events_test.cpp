/*
 * Guards what the analytics and payment events carry. One test sends events over the bus and reads
 * them back in listeners; the others need no scene and check constants, enum names and the
 * argument order of Create. The event names are held three ways, as compiled constants, as
 * literals and as text parsed from the header, and all three must agree.
 */
#include "core/bi_events.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/event_manager.h"
#include "core/iap_events.h"
#include "support/core_scene_test.h"
#include "support/source_files.h"

namespace {

using BIEventsBus = qmtest::CoreSceneTest;

// No analytics sender exists yet: what a listener reads is what Create was given, in Create's
// order, also from the pooled object a second Create hands out again.
TEST_F(BIEventsBus, ListenersReadEveryFieldOfCreateAlsoFromAReusedEvent) {
  EventManager& bus = *EventManager::Instance();
  // Both listeners write to one list, so the order of delivery across event types is checked along
  // with the values.
  std::vector<std::string> seen;
  auto items = bus.Listen<BIEvents::GetItem>([&](const BIEvents::GetItem& e) {
    seen.push_back(std::string(ToString(e.reason)) + ":" + std::to_string(e.hint1) + "," + std::to_string(e.hint2) +
                   "," + std::to_string(e.hint3));
  });
  auto levels = bus.Listen<BIEvents::LogCrossEnterLevel>(
      [&](const BIEvents::LogCrossEnterLevel& e) { seen.push_back("lv" + std::to_string(e.lv)); });
  bus.Send(BIEvents::GetItem::Create(BIEvents::GetItem::Reason::IAP, 1, 2, 3));
  // The zeros matter: if the reused object kept fields from the send before, this would read
  // "IAP:1,5,3" instead of "IAP:0,5,0".
  bus.Send(BIEvents::GetItem::Create(BIEvents::GetItem::Reason::IAP, 0, 5, 0));
  bus.Send(BIEvents::LogCrossEnterLevel::Create(42));
  bus.Send(BIEvents::LogCrossEnterLevel::Create(1));
  // Compared straight after the sends with no frame run in between, so delivery has to happen
  // inside Send.
  EXPECT_EQ(seen, (std::vector<std::string>{"IAP:1,2,3", "IAP:0,5,0", "lv42", "lv1"}));
}

// The names the analytics back ends know the events by: a changed or shared name splits or merges
// a report. The classes are read off the catalogue's own header, so a class added there and left off
// this list fails here instead of going unnoticed.
TEST(BIEvents, EveryAnalyticsEventHasItsOwnName) {
  using namespace BIEvents;
  // The values come from the classes themselves, so a class that is renamed or removed stops this
  // file from compiling.
  const std::map<std::string, std::string> names = {
      {"LogLoadingEnd", LogLoadingEnd::type},
      {"LogEnterMain", LogEnterMain::type},
      {"LogEnterMap", LogEnterMap::type},
      {"LogCrossEnterLevel", LogCrossEnterLevel::type},
      {"LogConnectEnterLevel", LogConnectEnterLevel::type},
      {"LogSpellEnterLevel", LogSpellEnterLevel::type},
      {"LogStackEnterLevel", LogStackEnterLevel::type},
      {"LogCrossPassLevel", LogCrossPassLevel::type},
      {"LogConnectPassLevel", LogConnectPassLevel::type},
      {"LogSpellPassLevel", LogSpellPassLevel::type},
      {"LogStackPassLevel", LogStackPassLevel::type},
      {"LogSocialLogin", LogSocialLogin::type},
      {"LogSocialLogOut", LogSocialLogOut::type},
      {"LogCoinGet", LogCoinGet::type},
      {"LogCoinCost", LogCoinCost::type},
      {"LogInsertAd", LogInsertAd::type},
      {"LogRewardAd", LogRewardAd::type},
      {"LogBannerAd", LogBannerAd::type},
      {"LogTapBtn", LogTapBtn::type},
      {"LogTapTab", LogTapTab::type},
      {"LogDailyReward", LogDailyReward::type},
      {"LogTapRvCoinBtn", LogTapRvCoinBtn::type},
      {"LogTapRvCoinGameBtn", LogTapRvCoinGameBtn::type},
      {"GetItem", GetItem::type},
      {"IAPStart", IAPStart::type},
      {"IAPFinish", IAPFinish::type},
      {"IAPBudan", IAPBudan::type},
      {"LogUIOpen", LogUIOpen::type},
      {"LogSkinChange", LogSkinChange::type},
  };
  // Written out as literals on purpose: a changed constant differs from them here. A new event
  // needs a line in both maps.
  const std::map<std::string, std::string> expected = {
      {"LogLoadingEnd", "loading_end"},
      {"LogEnterMain", "enter_main"},
      {"LogEnterMap", "enter_map"},
      {"LogCrossEnterLevel", "cross_enter_level"},
      {"LogConnectEnterLevel", "connect_enter_level"},
      {"LogSpellEnterLevel", "spell_enter_level"},
      {"LogStackEnterLevel", "stack_enter_level"},
      {"LogCrossPassLevel", "cross_pass_level"},
      {"LogConnectPassLevel", "connect_pass_level"},
      {"LogSpellPassLevel", "spell_pass_level"},
      {"LogStackPassLevel", "stack_pass_level"},
      {"LogSocialLogin", "social_login"},
      {"LogSocialLogOut", "social_logout"},
      {"LogCoinGet", "coin_get"},
      {"LogCoinCost", "coin_cost"},
      {"LogInsertAd", "insert_ad"},
      {"LogRewardAd", "rv_ad"},
      {"LogBannerAd", "banner_ad"},
      {"LogTapBtn", "tap_btn"},
      {"LogTapTab", "tap_tab"},
      {"LogDailyReward", "daily_reward"},
      {"LogTapRvCoinBtn", "tap_rv_coin_btn"},
      {"LogTapRvCoinGameBtn", "tap_rv_coin_game_btn"},
      {"GetItem", "get_item"},
      {"IAPStart", "iap_start"},
      {"IAPFinish", "iap_finish"},
      {"IAPBudan", "iap_budan"},
      {"LogUIOpen", "ui_open"},
      {"LogSkinChange", "skin_change"},
  };
  EXPECT_EQ(names, expected);

  // Every event class of the catalogue, with the name its header gives it.
  const std::string header = qmtest::ReadSourceFile("src/core/bi_events.h");
  // Stops here when the header can't be read; going on would report every class as missing and
  // hide the real cause.
  ASSERT_FALSE(header.empty());
  // Group 1 is the class and group 2 its name. The \1 demands that the class is its own template
  // argument, and [^}] keeps a match from running past the first closing brace into the next
  // class. A class counts only if its name constant is laid out in this form and stands before any
  // closing brace.
  const std::regex declaration(
      R"re(class (\w+) : public GameEventBase<\1> \{[^}]*?static constexpr const char\* type = "([^"]*)")re");
  std::map<std::string, std::string> catalogue;
  for (auto it = std::sregex_iterator(header.begin(), header.end(), declaration); it != std::sregex_iterator(); ++it) {
    catalogue[(*it)[1]] = (*it)[2];
  }
  // Whole maps are compared, so an extra class in the header fails just as a missing one does.
  EXPECT_EQ(catalogue, expected) << "an event class of the catalogue is missing here, or its name changed";

  std::set<std::string> seen;
  // A map can hold the same value under two keys, so the names go into a set as well; insert
  // returns false in second for a name already there.
  for (const auto& [cls, name] : catalogue) EXPECT_TRUE(seen.insert(name).second) << name << " names two events";
}

// Each value gives its enumerator's spelling. Values outside the enum, such as 0 for a tap reason
// or 9 for a payment result, give an empty string and not null, which EXPECT_STREQ would tell
// apart.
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

// All arguments but the callback are strings, so swapping two of them would still compile. Each is
// given a different value here so that a swap shows up in the field checks.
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
  // Runs the callback through the event, which proves that Create stored it and that result,
  // message and reason arrive in order.
  e->callback(false, "cancelled", BIEvents::IAPFinish::Reason::PAY_CANCEL);
  EXPECT_EQ(got, "fail:cancelled:PAY_CANCEL");
}

}  // namespace
