/*
 * Parses the typed columns of a nickname row before taking its raw cells.
 */
#include "data/tables/table_nickname.h"

TableNicknameDef::Entry::Entry(TableCellReader& cells)
    : strCol(),
      _id(cells.Int(ID_ID)),
      _nickname(cells.Text(ID_NICKNAME)),
      _gender(cells.Int(ID_GENDER)),
      _icon(cells.Int(ID_ICON)) {
  strCol = cells.TakeCells();
}
