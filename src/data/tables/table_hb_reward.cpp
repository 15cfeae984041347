/*
 * Parses a cash-reward row: the two origin columns go through the decimal parser, the other six
 * must be whole numbers.
 */
#include "data/tables/table_hb_reward.h"

TableHbRewardDef::Entry::Entry(TableCellReader& cells)
    : strCol(),
      _id(cells.Int(ID_ID)),
      _lv(cells.Int(ID_LV)),
      _rewardOrigin(cells.Float(ID_REWARD_ORIGIN)),
      _reward(cells.Int(ID_REWARD)),
      _rewardAdjust(cells.Int(ID_REWARD_ADJUST)),
      _totalOrigin(cells.Float(ID_TOTAL_ORIGIN)),
      _total(cells.Int(ID_TOTAL)),
      _totalAdjust(cells.Int(ID_TOTAL_ADJUST)) {
  strCol = cells.TakeCells();
}
