/*
 * Builds one daily-gift row, parsing its cells by column before taking over the cell strings.
 */
#include "data/tables/table_daily_gift.h"

TableDailyGiftDef::Entry::Entry(TableCellReader& cells)
    : strCol(),
      _id(cells.Int(ID_ID)),
      _type(cells.Text(ID_TYPE)),
      _rewardId(cells.Int(ID_REWARD_ID)),
      _num(cells.Int(ID_NUM)),
      _weight(cells.Int(ID_WEIGHT)) {
  strCol = cells.TakeCells();
}
