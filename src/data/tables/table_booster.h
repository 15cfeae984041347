/*
 * Gives the booster table's name, key type, columns and row class to TableBase, which does the
 * loading and lookup.
 */
#pragma once

#include <string>
#include <vector>

#include "data/tables/table_base.h"

struct TableBoosterDef {
  static constexpr const char* TAB_FILE_DATA = "booster";
  using Key = int;
  // MAX_RECORD comes to 3, the exact cell count LoadTable demands; a new column goes before it.
  enum _ID { INVLAID_INDEX = -1, ID_ID, ID_NAME, ID_COMMENT, MAX_RECORD };

  class Entry {
   public:
    explicit Entry(TableCellReader& cells);
    int Id() const { return _id; }
    const std::string& Name() const { return _name; }
    const std::string& Comment() const { return _comment; }

    // The row's cells as split.
    std::vector<std::string> strCol;

   private:
    int _id = 0;
    std::string _name;
    std::string _comment;
  };
};

// Booster kinds (no reader yet).
class TableBooster final : public TableBase<TableBoosterDef> {};
