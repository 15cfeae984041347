/*
 * Lays out the columns and the typed row for skins earned by clearing levels.
 */
#pragma once

#include <string>
#include <vector>

#include "data/tables/table_base.h"

struct TableLevelBgRewardDef {
  static constexpr const char* TAB_FILE_DATA = "level_bg_reward";
  using Key = int;
  // Positions start at 0, so ID_TOTAL_LEVEL_COUNT is 3 and MAX_RECORD equals the 4 columns; keep
  // the order of the file.
  enum _ID { INVLAID_INDEX = -1, ID_ID, ID_LEVEL_COUNT, ID_LANDSCAPE_ID, ID_TOTAL_LEVEL_COUNT, MAX_RECORD };

  class Entry {
   public:
    explicit Entry(TableCellReader& cells);
    int Id() const { return _id; }
    int LevelCount() const { return _levelCount; }
    int LandscapeId() const { return _landscapeId; }
    int TotalLevelCount() const { return _totalLevelCount; }

    // The row's cells as split.
    std::vector<std::string> strCol;

   private:
    int _id = 0;
    int _levelCount = 0;
    int _landscapeId = 0;
    int _totalLevelCount = 0;
  };
};

// Skins earned by clearing levels, in the order they are earned.
class TableLevelBgReward final : public TableBase<TableLevelBgRewardDef> {};
