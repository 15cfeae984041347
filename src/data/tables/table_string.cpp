/*
 * Reads all four columns as text, then takes the raw cells.
 */
#include "data/tables/table_string.h"

TableStringDef::Entry::Entry(TableCellReader& cells)
    : strCol(), _id(cells.Text(ID_ID)), _name(cells.Text(ID_NAME)), _en(cells.Text(ID_EN)), _chs(cells.Text(ID_CHS)) {
  strCol = cells.TakeCells();
}
