#pragma once

#include <string>
#include <vector>

#include "data/tables/table_base.h"

struct TableFreeBgDef {
  static constexpr const char* TAB_FILE_DATA = "free_bg";
  using Key = int;
  enum _ID { INVLAID_INDEX = -1, ID_ID, ID_LANDSCAPE_ID, MAX_RECORD };

  class Entry {
   public:
    explicit Entry(TableCellReader& cells);
    int Id() const { return _id; }
    int LandscapeId() const { return _landscapeId; }

    // The row's cells as split.
    std::vector<std::string> strCol;

   private:
    int _id = 0;
    int _landscapeId = 0;
  };
};

// Skins every player may use without earning them.
class TableFreeBg final : public TableBase<TableFreeBgDef> {};
