#pragma once

#include <string>
#include <vector>

#include "data/tables/table_base.h"

struct TableStringDef {
  static constexpr const char* TAB_FILE_DATA = "string";
  using Key = std::string;
  enum _ID { INVLAID_INDEX = -1, ID_ID, ID_NAME, ID_EN, ID_CHS, MAX_RECORD };
  // The names of the column constants, by column: the localizer takes its language codes from them.
  static constexpr const char* COLUMN_NAMES[] = {"ID_ID", "ID_NAME", "ID_EN", "ID_CHS"};

  class Entry {
   public:
    explicit Entry(TableCellReader& cells);
    const std::string& Id() const { return _id; }
    const std::string& Name() const { return _name; }
    const std::string& En() const { return _en; }
    const std::string& Chs() const { return _chs; }

    // The row's cells as split.
    std::vector<std::string> strCol;
    // The localizer has unescaped the cells in place; doing it again would change a cell where
    // backslashes come before a quote.
    bool prepared = false;

   private:
    std::string _id;
    std::string _name;
    std::string _en;
    std::string _chs;
  };
};

// The string table: one row per text id, one column per language.
class TableString final : public TableBase<TableStringDef> {
 public:
  // Without rows every text on screen would show as its raw key.
  std::string CheckRequiredRows() const override {
    if (Count() > 0) return {};
    return TableException::Format("Load {0} error as it holds no texts", {GetInstanceFile()});
  }
};
