/*
 * Reads a chapter's id, name and section bounds, then takes the raw cells.
 */
#include "data/tables/table_stack_chapter.h"

TableStackChapterDef::Entry::Entry(TableCellReader& cells)
    : strCol(),
      _id(cells.Int(ID_ID)),
      _name(cells.Text(ID_NAME)),
      _beginSection(cells.Int(ID_BEGIN_SECTION)),
      _endSection(cells.Int(ID_END_SECTION)) {
  strCol = cells.TakeCells();
}
