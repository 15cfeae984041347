#pragma once

#include <string>
#include <vector>

#include "data/tables/table_base.h"

struct TableFeatureDef {
  static constexpr const char* TAB_FILE_DATA = "feature";
  using Key = int;
  enum _ID { INVLAID_INDEX = -1, ID_ID, ID_HAS_COMBO, ID_HAS_LOCK, MAX_RECORD };

  class Entry {
   public:
    explicit Entry(TableCellReader& cells);
    int Id() const { return _id; }
    int HasCombo() const { return _hasCombo; }
    int HasLock() const { return _hasLock; }

    // The row's cells as split.
    std::vector<std::string> strCol;

   private:
    int _id = 0;
    int _hasCombo = 0;
    int _hasLock = 0;
  };
};

// Feature switches; the game reads row 1 (a switch is on only when exactly 1).
class TableFeature final : public TableBase<TableFeatureDef> {
 public:
  // The game reads its switches from row 1.
  std::string CheckRequiredRows() const override { return RequireRowOne(*this); }
};
