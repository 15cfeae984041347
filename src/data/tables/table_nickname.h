/*
 * Describes the nickname table to TableBase: its data name, key type, column order and row type,
 * with the enum giving the cell index that each typed read uses.
 */
#pragma once

#include <string>
#include <vector>

#include "data/tables/table_base.h"

struct TableNicknameDef {
  static constexpr const char* TAB_FILE_DATA = "nickname";
  using Key = int;
  // Starting at -1 makes the first column 0, so ID_ICON is 3 and MAX_RECORD is 4.
  enum _ID { INVLAID_INDEX = -1, ID_ID, ID_NICKNAME, ID_GENDER, ID_ICON, MAX_RECORD };

  class Entry {
   public:
    explicit Entry(TableCellReader& cells);
    int Id() const { return _id; }
    const std::string& Nickname() const { return _nickname; }
    int Gender() const { return _gender; }
    int Icon() const { return _icon; }

    // The row's cells as split.
    std::vector<std::string> strCol;

   private:
    int _id = 0;
    std::string _nickname;
    int _gender = 0;
    int _icon = 0;
  };
};

// Suggested nicknames (no reader yet).
class TableNickname final : public TableBase<TableNicknameDef> {};
