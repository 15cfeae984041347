/*
 * Defines the eight columns and the typed row of the cash-reward curve, with an int as the key.
 */
#pragma once

#include <string>
#include <vector>

#include "data/tables/table_base.h"

struct TableHbRewardDef {
  static constexpr const char* TAB_FILE_DATA = "hb_reward";
  using Key = int;
  // Positions run from ID_ID at 0 to ID_TOTAL_ADJUST at 7; a column added in the middle of the
  // file needs its constant at the same place, or later cells land in the wrong fields.
  enum _ID {
    INVLAID_INDEX = -1,
    ID_ID,
    ID_LV,
    ID_REWARD_ORIGIN,
    ID_REWARD,
    ID_REWARD_ADJUST,
    ID_TOTAL_ORIGIN,
    ID_TOTAL,
    ID_TOTAL_ADJUST,
    MAX_RECORD
  };

  class Entry {
   public:
    explicit Entry(TableCellReader& cells);
    int Id() const { return _id; }
    int Lv() const { return _lv; }
    // Parsed as a decimal, so a cell such as 12.5 is accepted here, while the same cell under
    // Reward fails the row.
    float RewardOrigin() const { return _rewardOrigin; }
    int Reward() const { return _reward; }
    int RewardAdjust() const { return _rewardAdjust; }
    float TotalOrigin() const { return _totalOrigin; }
    int Total() const { return _total; }
    int TotalAdjust() const { return _totalAdjust; }

    // The row's cells as split.
    std::vector<std::string> strCol;

   private:
    int _id = 0;
    int _lv = 0;
    float _rewardOrigin = 0.0f;
    int _reward = 0;
    int _rewardAdjust = 0;
    float _totalOrigin = 0.0f;
    int _total = 0;
    int _totalAdjust = 0;
  };
};

// The cash-reward curve: each row a level and the cumulative balance in cents reached there.
class TableHbReward final : public TableBase<TableHbRewardDef> {};
