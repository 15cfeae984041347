#pragma once

#include <string>
#include <vector>

#include "data/tables/table_base.h"

// The per-level ad switches; the Android and iOS tables share these columns.
struct TableLevelConfigColumns {
  using Key = int;
  enum _ID {
    INVLAID_INDEX = -1,
    ID_ID,
    ID_INSERT_BEFORE_AD,
    ID_INTERT_AFTER_AD,
    ID_LEVEL_BANNER_AD,
    ID_LEVEL_FEED_AD,
    MAX_RECORD
  };

  class Entry {
   public:
    explicit Entry(TableCellReader& cells);
    // The level.
    int Id() const { return _id; }
    int InsertBeforeAd() const { return _insertBeforeAd; }
    // 1 = an interstitial after clearing the level.
    int IntertAfterAd() const { return _intertAfterAd; }
    // 1 = a banner during the level.
    int LevelBannerAd() const { return _levelBannerAd; }
    int LevelFeedAd() const { return _levelFeedAd; }

    // The row's cells as split.
    std::vector<std::string> strCol;

   private:
    int _id = 0;
    int _insertBeforeAd = 0;
    int _intertAfterAd = 0;
    int _levelBannerAd = 0;
    int _levelFeedAd = 0;
  };
};

struct TableLevelConfigGpDef : TableLevelConfigColumns {
  static constexpr const char* TAB_FILE_DATA = "level_config_gp";
};

// Ad switches by level for the Android build; a level without a row has its ads on.
class TableLevelConfigGp final : public TableBase<TableLevelConfigGpDef> {};
