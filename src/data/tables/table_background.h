#pragma once

#include <string>
#include <vector>

#include "data/tables/table_base.h"

struct TableBackgroundDef {
  static constexpr const char* TAB_FILE_DATA = "background";
  using Key = int;
  enum _ID {
    INVLAID_INDEX = -1,
    ID_ID,
    ID_RESOURCE,
    ID_LANDSCAPE_NAME,
    ID_SQUARE_COLOR,
    ID_COLOR,
    ID_THEME_ID,
    ID_OTA,
    ID_OTA_BUNDLE,
    MAX_RECORD
  };

  class Entry {
   public:
    explicit Entry(TableCellReader& cells);
    int Id() const { return _id; }
    const std::string& Resource() const { return _resource; }
    const std::string& LandscapeName() const { return _landscapeName; }
    int SquareColor() const { return _squareColor; }
    const std::string& Color() const { return _color; }
    int ThemeId() const { return _themeId; }
    int Ota() const { return _ota; }
    const std::string& OtaBundle() const { return _otaBundle; }

    // The row's cells as split.
    std::vector<std::string> strCol;

   private:
    int _id = 0;
    std::string _resource;
    std::string _landscapeName;
    int _squareColor = 0;
    std::string _color;
    int _themeId = 0;
    int _ota = 0;
    std::string _otaBundle;
  };
};

// Background skins; row 1 is the fallback of every id without a row.
class TableBackground final : public TableBase<TableBackgroundDef> {
 public:
  // Row 1 is every reader's fallback for an id without a row.
  std::string CheckRequiredRows() const override { return RequireRowOne(*this); }
};
