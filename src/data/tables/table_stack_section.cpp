/*
 * Fills a section row by column index.
 */
#include "data/tables/table_stack_section.h"

TableStackSectionDef::Entry::Entry(TableCellReader& cells)
    : strCol(),
      _id(cells.Int(ID_ID)),
      _name(cells.Text(ID_NAME)),
      _beginLevel(cells.Int(ID_BEGIN_LEVEL)),
      _endLevel(cells.Int(ID_END_LEVEL)),
      _backgroundId(cells.Int(ID_BACKGROUND_ID)),
      _rewardType(cells.Text(ID_REWARD_TYPE)),
      _rewardId(cells.Int(ID_REWARD_ID)),
      _rewardCount(cells.Int(ID_REWARD_COUNT)) {
  // Done in the body, so the typed reads above finish before the cells leave the reader.
  strCol = cells.TakeCells();
}
