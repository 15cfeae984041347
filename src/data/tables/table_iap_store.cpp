/*
 * Converts one shop row of 22 cells into typed fields, mixing text, integer and decimal columns.
 * Text cells are copied as they stand, while a malformed number fails the row.
 */
#include "data/tables/table_iap_store.h"

TableIapStoreDef::Entry::Entry(TableCellReader& cells)
    : strCol(),
      _id(cells.Int(ID_ID)),
      _prodId(cells.Text(ID_PROD_ID)),
      _iosProdId(cells.Text(ID_IOS_PROD_ID)),
      _name(cells.Text(ID_NAME)),
      _order(cells.Int(ID_ORDER)),
      _oneUsdValue(cells.Int(ID_ONE_USD_VALUE)),
      _isRound(cells.Int(ID_IS_ROUND)),
      _tag(cells.Int(ID_TAG)),
      _extraTag(cells.Int(ID_EXTRA_TAG)),
      _iconIndex(cells.Int(ID_ICON_INDEX)),
      _title(cells.Text(ID_TITLE)),
      _type(cells.Text(ID_TYPE)),
      _productType(cells.Int(ID_PRODUCT_TYPE)),
      _productIdentifierAndroid(cells.Text(ID_PRODUCT_IDENTIFIER_ANDROID)),
      _productIdentifierIos(cells.Text(ID_PRODUCT_IDENTIFIER_IOS)),
      _priceDollar(cells.Float(ID_PRICE_DOLLAR)),
      _coinNum(cells.Int(ID_COIN_NUM)),
      _energyNum(cells.Int(ID_ENERGY_NUM)),
      _hint1Num(cells.Int(ID_HINT1_NUM)),
      _hint2Num(cells.Int(ID_HINT2_NUM)),
      _hint3Num(cells.Int(ID_HINT3_NUM)),
      _noAds(cells.Int(ID_NO_ADS)) {
  // Comes last because the text fields are copied from these same strings; moving them out earlier
  // would leave nothing to read.
  strCol = cells.TakeCells();
}
