/*
 * Keeps the player's running totals and flattens them into one JSON object of properties.
 * Whole-number totals rise through a saturating add, while times are floats and add plainly. Coin
 * and rewarded-ad reasons get a prefix when they are stored, and ToDictionary looks up those same
 * prefixed keys, so the two sides must agree on the spelling. The average run time is a stored
 * field that ToDictionary only copies: TryClacAvgAppDuration has to run after the start count and
 * the total time are raised, or the old average is reported.
 */
#include "data/statistics.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <type_traits>

#include "data/saturated_add.h"
#include "engine/ascii.h"

namespace {

// The totals are loaded from a file anyone can edit, and they count for the life of the data.
void Add(int& total, int value) { total = SaturatedAdd(total, value); }

// Guards the detail maps: without it a blank reason would create an entry whose key is the bare
// prefix, such as "get_coin_".
bool IsBlank(const std::string& text) { return engine::AsciiTrim(text).empty(); }

// A key with no entry counts as 0, so a property built from it is present even before its first
// use. The lookup is a find because the map is const and a read must not create entries.
int Sum(const std::map<std::string, int>& detail, std::initializer_list<const char*> keys) {
  int total = 0;
  for (const char* key : keys) {
    if (auto it = detail.find(key); it != detail.end()) total = SaturatedAdd(total, it->second);
  }
  return total;
}

// Page names that differ only in case fold into one property; their figures add up.
template <class Map>
void AddPageEntries(nlohmann::ordered_json& out, const Map& pages, const char* prefix, const char* suffix) {
  for (const auto& [page, value] : pages) {
    // With prefix "total_open_" and suffix "_times", "Home" with 2 and "home" with 3 both give
    // "total_open_home_times": the first creates it with 2, the second raises it to 5.
    std::string key = std::string(prefix) + engine::AsciiLower(page) + suffix;
    if (auto it = out.find(key); it != out.end()) {
      if constexpr (std::is_same_v<typename Map::mapped_type, int>) {
        *it = SaturatedAdd(it->template get<int>(), value);
      } else {
        *it = it->template get<typename Map::mapped_type>() + value;
      }
    } else {
      out[key] = value;
    }
  }
}

}  // namespace

void Statistics::AddProducedCoin(int coin, const std::string& reason) {
  Add(total_produced_coin, coin);
  // The reason "daily_bouns" is stored as "get_coin_daily_bouns"; a new key starts at 0. A reason
  // that ToDictionary doesn't list is still kept here and in the total, but gets no property of
  // its own.
  if (!IsBlank(reason)) Add(coin_get_detail["get_coin_" + reason], coin);
}

void Statistics::AddConsumedCoin(int coin, const std::string& reason) {
  Add(total_consumed_coin, coin);
  // The reason "stack_hint1" becomes "cost_coin_stack_hint1", which ToDictionary adds into
  // "cost_coin_hint1".
  if (!IsBlank(reason)) Add(coin_cost_detail["cost_coin_" + reason], coin);
}

// Energy has no detail map, so the reason is accepted but not stored.
void Statistics::AddProducedEnergy(int energy, const std::string& /*reason*/) { Add(total_produced_energy, energy); }

void Statistics::AddConsumedEnergy(int energy) { Add(total_consumed_energy, energy); }

void Statistics::AddUsedHint1(PuzzleType puzzleType) {
  Add(total_used_hint1, 1);
  // ToDictionary reports this Stack counter; the all-modes one above is not among its properties.
  if (puzzleType == PuzzleType::MainStack) Add(total_stack_used_hint1, 1);
}

void Statistics::AddUsedHint2(PuzzleType puzzleType) {
  Add(total_used_hint2, 1);
  if (puzzleType == PuzzleType::MainStack) Add(total_stack_used_hint2, 1);
}

void Statistics::AddUsedHint3(PuzzleType puzzleType) {
  Add(total_used_hint3, 1);
  if (puzzleType == PuzzleType::MainStack) Add(total_stack_used_hint3, 1);
}

void Statistics::AddInsertAdCount() { Add(total_insert_ad_count, 1); }

void Statistics::AddRewardedAdCount(const std::string& reason) {
  Add(total_rewarded_ad_count, 1);
  // Each reason gets its own count here, but ToDictionary reports only the one stored as
  // "rv_coin".
  if (!IsBlank(reason)) Add(rv_detail["rv_" + reason], 1);
}

void Statistics::AddAppTimes() { Add(total_app_times, 1); }

void Statistics::AddAppDuration(float seconds) { total_app_duration += seconds; }

void Statistics::TrySetMaxAppDuration(float seconds) {
  if (seconds > max_app_duratioin) max_app_duratioin = seconds;
  last_app_duration = seconds;
}

void Statistics::TryClacAvgAppDuration() {
  // With no starts counted the total stands in for the average, which avoids a division by zero.
  // Otherwise 90 seconds over 3 starts give 30.
  avg_app_duration =
      total_app_times <= 0 ? total_app_duration : total_app_duration / static_cast<float>(total_app_times);
}

void Statistics::TrySetTrackPageData(const std::map<std::string, float>& deltaPageDurations,
                                     const std::map<std::string, int>& deltaPageOpenTimes,
                                     const std::map<std::string, float>& lastPageDurations,
                                     const std::map<std::string, int>& lastPageOpenTimes, const std::string& exitPage,
                                     float exitPageStayDuration) {
  // The deltas must hold only what was gained since the previous call: a page at 10 seconds with a
  // delta of 4 becomes 14, and passing the same delta twice would count it twice.
  for (const auto& [page, seconds] : deltaPageDurations) total_page_stay_durations[page] += seconds;
  for (const auto& [page, count] : deltaPageOpenTimes) Add(total_page_open_times[page], count);
  // Replaced whole, not merged: a page missing from the new maps disappears from the last-run
  // figures.
  last_page_stay_durations = lastPageDurations;
  last_page_open_times = lastPageOpenTimes;
  exit_page = exitPage;
  exit_page_stay_duration = exitPageStayDuration;
}

// The ordered JSON type keeps insertion order, so moving an assignment here moves its property in
// the report.
nlohmann::ordered_json Statistics::ToDictionary(bool all) const {
  nlohmann::ordered_json props = nlohmann::ordered_json::object();
  props["total_produced_coin"] = total_produced_coin;
  props["total_consumed_coin"] = total_consumed_coin;
  props["total_produced_energy"] = total_produced_energy;
  props["total_consumed_energy"] = total_consumed_energy;
  props["total_insert_ad_count"] = total_insert_ad_count;
  props["total_rewarded_ad_count"] = total_rewarded_ad_count;
  props["total_app_times"] = total_app_times;
  props["total_app_duration"] = total_app_duration;
  props["max_app_duratioin"] = max_app_duratioin;
  props["avg_app_duration"] = avg_app_duration;
  props["last_app_duration"] = last_app_duration;
  props["total_stack_used_hint1"] = total_stack_used_hint1;
  props["total_stack_used_hint2"] = total_stack_used_hint2;
  props["total_stack_used_hint3"] = total_stack_used_hint3;
  if (all) {
    // The four prefixes keep the maps apart, so one page can yield up to four properties without
    // their figures mixing.
    AddPageEntries(props, total_page_stay_durations, "total_stay_", "_duration");
    AddPageEntries(props, last_page_stay_durations, "last_stay_", "_duration");
    AddPageEntries(props, total_page_open_times, "total_open_", "_times");
    AddPageEntries(props, last_page_open_times, "last_open_", "_times");
  }
  props["exit_page"] = exit_page;
  props["exit_page_stay_duration"] = exit_page_stay_duration;

  // The reported names are fixed; the saved detail keys carry the reasons the callers send
  // ("daily_bouns", "stack_hint1", ...), so each property adds up the reasons that belong to it.
  const auto& got = coin_get_detail;
  props["get_coin_init"] = Sum(got, {"get_coin_init"});
  props["get_coin_rv"] = Sum(got, {"get_coin_rv"});
  props["get_coin_extra"] = Sum(got, {"get_coin_extra"});
  props["get_coin_letter"] = Sum(got, {"get_coin_letter"});
  props["get_coin_section"] = Sum(got, {"get_coin_section"});
  // Two stored spellings feed one property: 30 under the first and 20 under the second report 50.
  props["get_coin_daily_reward"] = Sum(got, {"get_coin_daily_reward", "get_coin_daily_bouns"});
  props["get_coin_iap"] = Sum(got, {"get_coin_iap"});
  props["get_coin_share"] = Sum(got, {"get_coin_share"});
  props["get_coin_connect"] = Sum(got, {"get_coin_connect"});
  props["get_coin_debug"] = Sum(got, {"get_coin_debug"});

  const auto& cost = coin_cost_detail;
  props["cost_coin_energy"] = Sum(cost, {"cost_coin_energy"});
  props["cost_coin_hint1"] = Sum(cost, {"cost_coin_hint1", "cost_coin_stack_hint1", "cost_coin_cross_hint1",
                                        "cost_coin_connect_hint1", "cost_coin_spell_hint1"});
  props["cost_coin_hint2"] = Sum(cost, {"cost_coin_hint2", "cost_coin_stack_hint2", "cost_coin_cross_hint2",
                                        "cost_coin_connect_hint2", "cost_coin_spell_hint2"});
  props["cost_coin_hint3"] =
      Sum(cost, {"cost_coin_hint3", "cost_coin_stack_hint3", "cost_coin_cross_hint3", "cost_coin_connect_hint3"});

  props["rv_coin"] = Sum(rv_detail, {"rv_coin"});
  return props;
}
