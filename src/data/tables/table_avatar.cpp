/*
 * Builds one avatar row by parsing its cells by column index.
 */
#include "data/tables/table_avatar.h"

TableAvatarDef::Entry::Entry(TableCellReader& cells)
    : strCol(),
      _id(cells.Int(ID_ID)),
      _avatar(cells.Text(ID_AVATAR)),
      _gender(cells.Int(ID_GENDER)),
      _order(cells.Int(ID_ORDER)) {
  strCol = cells.TakeCells();
}
