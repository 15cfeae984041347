/*
 * Pins down how running totals are gathered and then flattened into the properties that are
 * reported. The adding methods raise public fields, which the tests read directly, and a reason
 * given with an amount becomes a prefixed key in a detail map. ToDictionary later folds those
 * details into a fixed, ordered set of properties, where several reasons may share one, and adds
 * page entries on request. Integer totals stop at the limits of their type, both when added to and
 * when folded for the report.
 */
#include "data/statistics.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace {

// The two modes differ in one respect here: a hint used in the first also counts towards the Stack
// figures.
const PuzzleType MAIN_STACK = PuzzleType::MainStack;
const PuzzleType MAIN_CROSS = PuzzleType::MainCross;

}  // namespace

// A reason that is empty or all whitespace must not create a detail key, but its amount still
// counts. The totals can therefore be larger than the sum of their details.
TEST(Statistics, BlankReasonsRaiseTheTotalOnly) {
  Statistics s;
  s.AddProducedCoin(50, "");
  s.AddProducedCoin(50, "  \t");
  EXPECT_EQ(s.total_produced_coin, 100);
  EXPECT_TRUE(s.coin_get_detail.empty());

  // The same reason twice adds up under one key, 50 + 50 = 100, and the key is the reason with a
  // prefix for its map: get_coin_, cost_coin_ or rv_.
  s.AddProducedCoin(50, "iap");
  s.AddProducedCoin(50, "iap");
  s.AddConsumedCoin(30, "stack_hint1");
  s.AddConsumedCoin(7, " ");
  s.AddRewardedAdCount("coin");
  s.AddRewardedAdCount("");
  EXPECT_EQ(s.coin_get_detail.at("get_coin_iap"), 100);
  // 30 with a reason and 7 without make 37, while the detail below holds the 30 alone.
  EXPECT_EQ(s.total_consumed_coin, 37);
  EXPECT_EQ(s.coin_cost_detail.size(), 1u);
  EXPECT_EQ(s.coin_cost_detail.at("cost_coin_stack_hint1"), 30);
  EXPECT_EQ(s.total_rewarded_ad_count, 2);
  EXPECT_EQ(s.rv_detail.size(), 1u);
  EXPECT_EQ(s.rv_detail.at("rv_coin"), 1);
}

TEST(Statistics, HintsCountForStackOnlyInTheStackMode) {
  Statistics s;
  s.AddUsedHint1(MAIN_STACK);
  s.AddUsedHint1(MAIN_CROSS);
  s.AddUsedHint2(MAIN_CROSS);
  s.AddUsedHint3(MAIN_STACK);
  // The overall count takes both modes, the Stack count just the one use in the Stack mode.
  EXPECT_EQ(s.total_used_hint1, 2);
  EXPECT_EQ(s.total_stack_used_hint1, 1);
  EXPECT_EQ(s.total_used_hint2, 1);
  EXPECT_EQ(s.total_stack_used_hint2, 0);
  EXPECT_EQ(s.total_used_hint3, 1);
  EXPECT_EQ(s.total_stack_used_hint3, 1);
}

TEST(Statistics, AppDurations) {
  Statistics s;
  s.AddAppDuration(30.0f);
  // With zero starts the division has to be avoided, not just given a default.
  s.TryClacAvgAppDuration();  // no app start yet: the total itself
  EXPECT_FLOAT_EQ(s.avg_app_duration, 30.0f);

  s.AddAppTimes();
  s.AddAppTimes();
  s.AddAppDuration(50.0f);
  s.TryClacAvgAppDuration();
  // Two starts and 30 + 50 in total give 40.
  EXPECT_FLOAT_EQ(s.avg_app_duration, 40.0f);

  // One call serves two figures: the maximum keeps the larger value, while the last duration takes
  // whatever came most recently, even if smaller.
  s.TrySetMaxAppDuration(80.0f);
  s.TrySetMaxAppDuration(20.0f);
  EXPECT_FLOAT_EQ(s.max_app_duratioin, 80.0f);
  EXPECT_FLOAT_EQ(s.last_app_duration, 20.0f);
}

TEST(Statistics, PageDataAddsDeltasAndReplacesTheCurrentRun) {
  Statistics s;
  const std::map<std::string, float> delta = {{"Hall", 2.5f}, {"Shop", 1.0f}};
  const std::map<std::string, int> opens = {{"Hall", 1}};
  // The first two maps are added to the totals and the next two replace the current run's figures.
  // Passing the same delta twice gives Hall 2.5 + 2.5 = 5.
  s.TrySetTrackPageData(delta, opens, {{"Hall", 9.0f}, {"Shop", 1.0f}}, {{"Hall", 3}}, "Shop", 1.0f);
  s.TrySetTrackPageData(delta, opens, {{"Hall", 12.0f}}, {{"Hall", 4}}, "Hall", 4.0f);

  EXPECT_FLOAT_EQ(s.total_page_stay_durations.at("Hall"), 5.0f);
  EXPECT_FLOAT_EQ(s.total_page_stay_durations.at("Shop"), 2.0f);
  EXPECT_EQ(s.total_page_open_times.at("Hall"), 2);
  // Shop was in the first call's run and not in the second's, so it must be gone: the map is
  // replaced whole, not merged.
  EXPECT_EQ(s.last_page_stay_durations, (std::map<std::string, float>{{"Hall", 12.0f}}));
  EXPECT_EQ(s.last_page_open_times, (std::map<std::string, int>{{"Hall", 4}}));
  EXPECT_EQ(s.exit_page, "Hall");
  EXPECT_FLOAT_EQ(s.exit_page_stay_duration, 4.0f);
}

TEST(Statistics, FreshPropertiesInReportingOrder) {
  const auto props = Statistics().ToDictionary(false);
  // The coin and ad details appear even though nothing was recorded, so a fresh report has the
  // same keys as a later one. Comparing the lists as a whole checks the order as well as the
  // names.
  const std::vector<std::string> expected = {"total_produced_coin",
                                             "total_consumed_coin",
                                             "total_produced_energy",
                                             "total_consumed_energy",
                                             "total_insert_ad_count",
                                             "total_rewarded_ad_count",
                                             "total_app_times",
                                             "total_app_duration",
                                             "max_app_duratioin",
                                             "avg_app_duration",
                                             "last_app_duration",
                                             "total_stack_used_hint1",
                                             "total_stack_used_hint2",
                                             "total_stack_used_hint3",
                                             "exit_page",
                                             "exit_page_stay_duration",
                                             "get_coin_init",
                                             "get_coin_rv",
                                             "get_coin_extra",
                                             "get_coin_letter",
                                             "get_coin_section",
                                             "get_coin_daily_reward",
                                             "get_coin_iap",
                                             "get_coin_share",
                                             "get_coin_connect",
                                             "get_coin_debug",
                                             "cost_coin_energy",
                                             "cost_coin_hint1",
                                             "cost_coin_hint2",
                                             "cost_coin_hint3",
                                             "rv_coin"};
  std::vector<std::string> keys;
  for (const auto& [key, value] : props.items()) {
    keys.push_back(key);
    // The exit page is the one text value, empty at the start; the others are numbers and begin at
    // zero.
    if (key == "exit_page") {
      EXPECT_EQ(value, "");
    } else {
      EXPECT_EQ(value, 0) << key;
    }
  }
  EXPECT_EQ(keys, expected);
  // A zero duration must still be written as a floating-point number. The comparison with 0 above
  // would accept an integer too, so the kind is checked separately.
  EXPECT_TRUE(props["total_app_duration"].is_number_float());
  EXPECT_TRUE(props["total_app_times"].is_number_integer());
}

// Callers send reasons per mode, and the report groups them by what was bought.
TEST(Statistics, ReportedCoinDetailsCountTheReasonsCallersSend) {
  Statistics s;
  s.AddProducedCoin(20, "daily_bouns");
  s.AddProducedCoin(5, "rv");
  s.AddConsumedCoin(10, "stack_hint1");
  s.AddConsumedCoin(15, "cross_hint1");
  s.AddConsumedCoin(30, "stack_hint2");
  s.AddConsumedCoin(40, "spell_hint2");
  s.AddConsumedCoin(50, "stack_hint3");
  s.AddConsumedCoin(60, "energy");
  s.AddRewardedAdCount("coin");
  s.AddRewardedAdCount("energy");

  const auto props = s.ToDictionary(false);
  EXPECT_EQ(props["get_coin_daily_reward"], 20);
  EXPECT_EQ(props["get_coin_rv"], 5);
  // Hint1 costs from two modes are summed, 10 + 15 = 25, and Hint2 likewise gives 30 + 40 = 70.
  EXPECT_EQ(props["cost_coin_hint1"], 25);
  EXPECT_EQ(props["cost_coin_hint2"], 70);
  EXPECT_EQ(props["cost_coin_hint3"], 50);
  EXPECT_EQ(props["cost_coin_energy"], 60);
  // The energy ad has no property of its own, so rv_coin stays at the single coin ad.
  EXPECT_EQ(props["rv_coin"], 1);
  // The saved detail keeps the callers' reasons as they came.
  EXPECT_EQ(s.coin_get_detail.at("get_coin_daily_bouns"), 20);
  // Grouping happens while the report is built and leaves the stored map alone, so a reason can
  // still be told apart there.
  EXPECT_EQ(s.coin_cost_detail.at("cost_coin_stack_hint1"), 10);
}

TEST(Statistics, PagePropertiesOnlyWithAll) {
  Statistics s;
  s.TrySetTrackPageData({{"MainShopDialog", 3.0f}}, {{"MainShopDialog", 2}}, {{"MainShopDialog", 3.0f}},
                        {{"MainShopDialog", 2}}, "MainShopDialog", 3.0f);
  EXPECT_EQ(s.ToDictionary(false).size(), 31u);
  const auto all = s.ToDictionary(true);
  // One page adds four entries to the 31 fixed ones: duration and open count, each for the total
  // and for the current run. The page's name is lowercased in the keys.
  EXPECT_EQ(all.size(), 35u);
  EXPECT_FLOAT_EQ(all["total_stay_mainshopdialog_duration"].get<float>(), 3.0f);
  EXPECT_FLOAT_EQ(all["last_stay_mainshopdialog_duration"].get<float>(), 3.0f);
  EXPECT_EQ(all["total_open_mainshopdialog_times"], 2);
  EXPECT_EQ(all["last_open_mainshopdialog_times"], 2);
  // The page entries sit between the run figures and the exit page.
  auto it = all.begin();
  // Fourteen entries come first, ending with total_stack_used_hint3, so index 14 is the first page
  // entry.
  std::advance(it, 14);
  EXPECT_EQ(it.key(), "total_stay_mainshopdialog_duration");
  EXPECT_EQ(all["exit_page"], "MainShopDialog");
}

// Signed overflow is undefined in C++, so each addition has to be checked before it is made. The
// fields are set at or next to a limit, where one more step would pass it.
TEST(Statistics, TotalsSaturateInsteadOfWrapping) {
  Statistics s;
  s.total_produced_coin = INT32_MAX - 1;
  s.total_consumed_coin = INT32_MIN + 1;
  s.total_app_times = INT32_MAX;
  s.total_used_hint1 = s.total_stack_used_hint1 = INT32_MAX;
  s.total_insert_ad_count = s.total_rewarded_ad_count = INT32_MAX;
  s.total_page_open_times["Main"] = INT32_MAX;
  s.coin_get_detail["get_coin_daily_reward"] = INT32_MAX;
  // This reason is reported together with daily_reward, so the sum made for the report would pass
  // the limit even though each stored value fits.
  s.coin_get_detail["get_coin_daily_bouns"] = 5;
  s.AddProducedCoin(10, "daily_reward");
  // A negative amount pushes the total downwards, from one above the minimum, to cover the lower
  // limit as well.
  s.AddConsumedCoin(-10, "");
  s.AddAppTimes();
  s.AddUsedHint1(MAIN_STACK);
  s.AddInsertAdCount();
  s.AddRewardedAdCount("coin");
  // "Main" and "main" stay separate keys in the stored map but share one lowercased property, so
  // they are added together when the report is built.
  s.TrySetTrackPageData({}, {{"Main", 3}, {"main", INT32_MAX}}, {}, {}, "", 0.0f);
  EXPECT_EQ(s.total_produced_coin, INT32_MAX);
  EXPECT_EQ(s.total_consumed_coin, INT32_MIN);
  EXPECT_EQ(s.coin_get_detail["get_coin_daily_reward"], INT32_MAX);
  EXPECT_EQ(s.total_app_times, INT32_MAX);
  EXPECT_EQ(s.total_used_hint1, INT32_MAX);
  EXPECT_EQ(s.total_stack_used_hint1, INT32_MAX);
  EXPECT_EQ(s.total_insert_ad_count, INT32_MAX);
  EXPECT_EQ(s.total_rewarded_ad_count, INT32_MAX);
  EXPECT_EQ(s.total_page_open_times["Main"], INT32_MAX);

  const auto props = s.ToDictionary(true);
  EXPECT_EQ(props["get_coin_daily_reward"], INT32_MAX) << "the summed reasons saturate too";
  EXPECT_EQ(props["total_open_main_times"], INT32_MAX) << "pages folded by case saturate too";
}
