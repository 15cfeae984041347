/*
 * Describes the section table to TableBase, pairing column positions with a row type whose
 * constructor reads them as typed values that are read-only from outside.
 */
#pragma once

#include <string>
#include <vector>

#include "data/tables/table_base.h"

struct TableStackSectionDef {
  static constexpr const char* TAB_FILE_DATA = "stack_section";
  using Key = int;
  // The order is the column layout: ID_ID is 0, ID_REWARD_COUNT is 7 and MAX_RECORD is 8. A
  // constant inserted in the middle shifts the index of those after it.
  enum _ID {
    INVLAID_INDEX = -1,
    ID_ID,
    ID_NAME,
    ID_BEGIN_LEVEL,
    ID_END_LEVEL,
    ID_BACKGROUND_ID,
    // Read as text, unlike the reward's id and count.
    ID_REWARD_TYPE,
    ID_REWARD_ID,
    ID_REWARD_COUNT,
    MAX_RECORD
  };

  class Entry {
   public:
    explicit Entry(TableCellReader& cells);
    int Id() const { return _id; }
    const std::string& Name() const { return _name; }
    int BeginLevel() const { return _beginLevel; }
    int EndLevel() const { return _endLevel; }
    int BackgroundId() const { return _backgroundId; }
    const std::string& RewardType() const { return _rewardType; }
    int RewardId() const { return _rewardId; }
    int RewardCount() const { return _rewardCount; }

    // The row's cells as split.
    std::vector<std::string> strCol;

   private:
    int _id = 0;
    std::string _name;
    int _beginLevel = 0;
    int _endLevel = 0;
    int _backgroundId = 0;
    std::string _rewardType;
    int _rewardId = 0;
    int _rewardCount = 0;
  };
};

// Sections of the Stack level map: a level range, a background and a reward.
class TableStackSection final : public TableBase<TableStackSectionDef> {};
