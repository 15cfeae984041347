/*
 * Parses one ad-switch row of five integers; both platform tables share this constructor through
 * TableLevelConfigColumns.
 */
#include "data/tables/table_level_config_gp.h"

TableLevelConfigColumns::Entry::Entry(TableCellReader& cells)
    : strCol(),
      _id(cells.Int(ID_ID)),
      _insertBeforeAd(cells.Int(ID_INSERT_BEFORE_AD)),
      _intertAfterAd(cells.Int(ID_INTERT_AFTER_AD)),
      _levelBannerAd(cells.Int(ID_LEVEL_BANNER_AD)),
      _levelFeedAd(cells.Int(ID_LEVEL_FEED_AD)) {
  strCol = cells.TakeCells();
}
