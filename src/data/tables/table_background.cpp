/*
 * Builds one background row from its cells, numbers parsed and texts read by column index.
 */
#include "data/tables/table_background.h"

TableBackgroundDef::Entry::Entry(TableCellReader& cells)
    : strCol(),
      _id(cells.Int(ID_ID)),
      _resource(cells.Text(ID_RESOURCE)),
      _landscapeName(cells.Text(ID_LANDSCAPE_NAME)),
      _squareColor(cells.Int(ID_SQUARE_COLOR)),
      _color(cells.Text(ID_COLOR)),
      _themeId(cells.Int(ID_THEME_ID)),
      _ota(cells.Int(ID_OTA)),
      _otaBundle(cells.Text(ID_OTA_BUNDLE)) {
  // Taken last, because the reads above need the cells.
  strCol = cells.TakeCells();
}
