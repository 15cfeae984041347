/*
 * Describes the shop's product table: where each column sits, how each cell is typed and which
 * getter exposes it. The constructor fills an Entry in one go; the typed values have no setters,
 * while strCol is open to change.
 */
#pragma once

#include <string>
#include <vector>

#include "data/tables/table_base.h"

struct TableIapStoreDef {
  static constexpr const char* TAB_FILE_DATA = "iap_store";
  using Key = int;
  // The order must match the file's columns from left to right, starting at 0: ID_PRICE_DOLLAR is
  // 15 and MAX_RECORD is 22.
  enum _ID {
    INVLAID_INDEX = -1,
    ID_ID,
    ID_PROD_ID,
    ID_IOS_PROD_ID,
    ID_NAME,
    ID_ORDER,
    ID_ONE_USD_VALUE,
    ID_IS_ROUND,
    ID_TAG,
    ID_EXTRA_TAG,
    ID_ICON_INDEX,
    ID_TITLE,
    ID_TYPE,
    ID_PRODUCT_TYPE,
    // Columns 13 and 14 are read independently of ID_PROD_ID and ID_IOS_PROD_ID in columns 1 and
    // 2; nothing here checks one pair against the other.
    ID_PRODUCT_IDENTIFIER_ANDROID,
    ID_PRODUCT_IDENTIFIER_IOS,
    ID_PRICE_DOLLAR,
    ID_COIN_NUM,
    ID_ENERGY_NUM,
    ID_HINT1_NUM,
    ID_HINT2_NUM,
    ID_HINT3_NUM,
    ID_NO_ADS,
    MAX_RECORD
  };

  class Entry {
   public:
    explicit Entry(TableCellReader& cells);
    int Id() const { return _id; }
    const std::string& ProdId() const { return _prodId; }
    const std::string& IosProdId() const { return _iosProdId; }
    const std::string& Name() const { return _name; }
    int Order() const { return _order; }
    // A whole number, so a cell of 0.99 would fail the load here, unlike in PriceDollar.
    int OneUsdValue() const { return _oneUsdValue; }
    int IsRound() const { return _isRound; }
    int Tag() const { return _tag; }
    int ExtraTag() const { return _extraTag; }
    int IconIndex() const { return _iconIndex; }
    const std::string& Title() const { return _title; }
    const std::string& Type() const { return _type; }
    int ProductType() const { return _productType; }
    const std::string& ProductIdentifierAndroid() const { return _productIdentifierAndroid; }
    const std::string& ProductIdentifierIos() const { return _productIdentifierIos; }
    // A binary float holds a price such as 4.99 only approximately, so do not compare it for
    // equality with a double.
    float PriceDollar() const { return _priceDollar; }
    // Nothing here checks more than the int range, so a zero or negative cell reaches the caller
    // unchanged.
    int CoinNum() const { return _coinNum; }
    int EnergyNum() const { return _energyNum; }
    int Hint1Num() const { return _hint1Num; }
    int Hint2Num() const { return _hint2Num; }
    int Hint3Num() const { return _hint3Num; }
    int NoAds() const { return _noAds; }

    // The row's cells as split.
    std::vector<std::string> strCol;

   private:
    int _id = 0;
    std::string _prodId;
    std::string _iosProdId;
    std::string _name;
    int _order = 0;
    int _oneUsdValue = 0;
    int _isRound = 0;
    int _tag = 0;
    int _extraTag = 0;
    int _iconIndex = 0;
    std::string _title;
    std::string _type;
    int _productType = 0;
    std::string _productIdentifierAndroid;
    std::string _productIdentifierIos;
    float _priceDollar = 0.0f;
    int _coinNum = 0;
    int _energyNum = 0;
    int _hint1Num = 0;
    int _hint2Num = 0;
    int _hint3Num = 0;
    int _noAds = 0;
  };
};

// Shop products; the shop lists the "bundle" and "coin" rows in ascending Order.
class TableIapStore final : public TableBase<TableIapStoreDef> {};
