/*
 * Parses both integer cells, then moves the raw cells into strCol.
 */
#include "data/tables/table_free_bg.h"

TableFreeBgDef::Entry::Entry(TableCellReader& cells)
    : strCol(), _id(cells.Int(ID_ID)), _landscapeId(cells.Int(ID_LANDSCAPE_ID)) {
  strCol = cells.TakeCells();
}
