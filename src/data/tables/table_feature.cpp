/*
 * Parses a feature row's three integer cells, then keeps the cells.
 */
#include "data/tables/table_feature.h"

TableFeatureDef::Entry::Entry(TableCellReader& cells)
    : strCol(), _id(cells.Int(ID_ID)), _hasCombo(cells.Int(ID_HAS_COMBO)), _hasLock(cells.Int(ID_HAS_LOCK)) {
  strCol = cells.TakeCells();
}
