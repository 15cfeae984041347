/*
 * Parses the four integer cells of a level-skin row, then keeps the raw strings.
 */
#include "data/tables/table_level_bg_reward.h"

TableLevelBgRewardDef::Entry::Entry(TableCellReader& cells)
    : strCol(),
      _id(cells.Int(ID_ID)),
      _levelCount(cells.Int(ID_LEVEL_COUNT)),
      _landscapeId(cells.Int(ID_LANDSCAPE_ID)),
      _totalLevelCount(cells.Int(ID_TOTAL_LEVEL_COUNT)) {
  strCol = cells.TakeCells();
}
