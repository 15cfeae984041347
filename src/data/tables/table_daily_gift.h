/*
 * Holds the column layout and typed row that the daily-gift table plugs into the shared table
 * base.
 */
#pragma once

#include <string>
#include <vector>

#include "data/tables/table_base.h"

struct TableDailyGiftDef {
  static constexpr const char* TAB_FILE_DATA = "daily_gift";
  using Key = int;
  // Column positions counted from 0: INVLAID_INDEX at -1 makes ID_ID 0 and MAX_RECORD 5, the
  // number of columns.
  enum _ID { INVLAID_INDEX = -1, ID_ID, ID_TYPE, ID_REWARD_ID, ID_NUM, ID_WEIGHT, MAX_RECORD };

  class Entry {
   public:
    explicit Entry(TableCellReader& cells);
    int Id() const { return _id; }
    const std::string& Type() const { return _type; }
    int RewardId() const { return _rewardId; }
    int Num() const { return _num; }
    int Weight() const { return _weight; }

    // The row's cells as split.
    std::vector<std::string> strCol;

   private:
    int _id = 0;
    std::string _type;
    int _rewardId = 0;
    int _num = 0;
    int _weight = 0;
  };
};

// Daily-bonus prizes, drawn by Weight among all rows.
class TableDailyGift final : public TableBase<TableDailyGiftDef> {};
