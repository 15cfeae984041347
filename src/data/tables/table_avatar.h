#pragma once

#include <string>
#include <vector>

#include "data/tables/table_base.h"

struct TableAvatarDef {
  static constexpr const char* TAB_FILE_DATA = "avatar";
  using Key = int;
  enum _ID { INVLAID_INDEX = -1, ID_ID, ID_AVATAR, ID_GENDER, ID_ORDER, MAX_RECORD };

  class Entry {
   public:
    explicit Entry(TableCellReader& cells);
    int Id() const { return _id; }
    const std::string& Avatar() const { return _avatar; }
    int Gender() const { return _gender; }
    int Order() const { return _order; }

    // The row's cells as split.
    std::vector<std::string> strCol;

   private:
    int _id = 0;
    std::string _avatar;
    int _gender = 0;
    int _order = 0;
  };
};

// Built-in profile pictures; the picker offers rows with Order > 0, in ascending Order.
class TableAvatar final : public TableBase<TableAvatarDef> {};
