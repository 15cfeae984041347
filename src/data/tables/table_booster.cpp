/*
 * Builds one booster row from its id, name and comment cells.
 */
#include "data/tables/table_booster.h"

TableBoosterDef::Entry::Entry(TableCellReader& cells)
    : strCol(), _id(cells.Int(ID_ID)), _name(cells.Text(ID_NAME)), _comment(cells.Text(ID_COMMENT)) {
  strCol = cells.TakeCells();
}
