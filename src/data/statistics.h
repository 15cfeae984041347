#pragma once

#include <map>
#include <string>

#include "core/jsd_utils.h"
#include "data/base_puzzle_data.h"

// What the player has done over the life of the saved data: coins and energy earned and spent (with
// the reason of each), hint uses, ads, app starts and run times, time per page. Saved inside the
// player data under "statistics" and reported as analytics user properties. No operation here
// counts a change on the player data; every caller marks the data dirty itself.
class Statistics {
 public:
  // ---- coins and energy ----
  // A blank reason (empty or only white space) raises the total only.
  void AddProducedCoin(int coin, const std::string& reason);
  void AddConsumedCoin(int coin, const std::string& reason);
  void AddProducedEnergy(int energy, const std::string& reason);
  void AddConsumedEnergy(int energy);

  // ---- hints and ads ----
  // +1 to the all-modes counter, and to the Stack counter for MainStack.
  void AddUsedHint1(PuzzleType puzzleType);
  void AddUsedHint2(PuzzleType puzzleType);
  void AddUsedHint3(PuzzleType puzzleType);
  void AddInsertAdCount();
  void AddRewardedAdCount(const std::string& reason);

  // ---- time in the app ----
  void AddAppTimes();
  void AddAppDuration(float seconds);
  // Keeps the longest run; last_app_duration takes seconds in any case.
  void TrySetMaxAppDuration(float seconds);
  void TryClacAvgAppDuration();

  // Folds one page-tracker snapshot in: the deltas add to the saved totals, the current-run figures
  // replace the saved last-run maps.
  void TrySetTrackPageData(const std::map<std::string, float>& deltaPageDurations,
                           const std::map<std::string, int>& deltaPageOpenTimes,
                           const std::map<std::string, float>& lastPageDurations,
                           const std::map<std::string, int>& lastPageOpenTimes, const std::string& exitPage,
                           float exitPageStayDuration);

  // The user properties, in their reporting order. Page entries only when `all`.
  virtual nlohmann::ordered_json ToDictionary(bool all) const;

  virtual ~Statistics() = default;

  template <class V>
  void VisitJSD(V& v) {
    JSD(v, total_produced_coin);
    JSD(v, total_consumed_coin);
    JSD(v, total_produced_energy);
    JSD(v, total_consumed_energy);
    JSD(v, total_used_hint1);
    JSD(v, total_used_hint2);
    JSD(v, total_used_hint3);
    JSD(v, total_stack_used_hint1);
    JSD(v, total_stack_used_hint2);
    JSD(v, total_stack_used_hint3);
    JSD(v, total_insert_ad_count);
    JSD(v, total_rewarded_ad_count);
    JSD(v, total_app_times);
    JSD(v, total_app_duration);
    JSD(v, max_app_duratioin);
    JSD(v, avg_app_duration);
    JSD(v, last_app_duration);
    JSD(v, total_page_stay_durations);
    JSD(v, last_page_stay_durations);
    JSD(v, total_page_open_times);
    JSD(v, last_page_open_times);
    JSD(v, exit_page);
    JSD(v, exit_page_stay_duration);
    JSD(v, coin_cost_detail);
    JSD(v, coin_get_detail);
    JSD(v, rv_detail);
  }

  // ---- saved members (keys are these names) ----
  int total_produced_coin = 0;
  int total_consumed_coin = 0;
  int total_produced_energy = 0;
  int total_consumed_energy = 0;
  int total_used_hint1 = 0;
  int total_used_hint2 = 0;
  int total_used_hint3 = 0;
  int total_stack_used_hint1 = 0;
  int total_stack_used_hint2 = 0;
  int total_stack_used_hint3 = 0;
  int total_insert_ad_count = 0;
  int total_rewarded_ad_count = 0;
  int total_app_times = 0;
  float total_app_duration = 0.0f;
  float max_app_duratioin = 0.0f;
  float avg_app_duration = 0.0f;
  float last_app_duration = 0.0f;
  std::map<std::string, float> total_page_stay_durations;
  std::map<std::string, float> last_page_stay_durations;
  std::map<std::string, int> total_page_open_times;
  std::map<std::string, int> last_page_open_times;
  std::string exit_page;
  float exit_page_stay_duration = 0.0f;
  std::map<std::string, int> coin_cost_detail;
  std::map<std::string, int> coin_get_detail;
  std::map<std::string, int> rv_detail;
};
