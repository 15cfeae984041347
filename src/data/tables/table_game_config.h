/*
 * Lays out the game's tuning row: the column positions, the typed Entry built from them and the
 * table class for such rows. TableBase takes the definition struct as its parameter, which brings
 * the name, the key type, the columns and the Entry together. Adding a column touches places that
 * must agree: the enum, the field, its getter and the constructor's list.
 */
#pragma once

#include <array>
#include <string>
#include <vector>

#include "data/tables/table_base.h"

struct TableGameConfigDef {
  static constexpr const char* TAB_FILE_DATA = "game_config";
  using Key = int;
  // The constants index the split cells from 0, because INVLAID_INDEX takes -1. Their order is the
  // file's column order, so a constant inserted in the middle moves every later one up by one;
  // MAX_RECORD then ends up as the column count, 38 here.
  enum _ID {
    INVLAID_INDEX = -1,
    ID_ID,
    ID_LEVEL_RV_COIN,
    ID_INIT_COIN,
    // Columns 3 and 4 are stored together as one array, with _0 as element 0 and _1 as element 1.
    ID_LEVEL_RATEUS_LEVEL_0,
    ID_LEVEL_RATEUS_LEVEL_1,
    ID_LEVEL_REWARD_COIN_GP,
    ID_LEVEL_EXTRA_COIN_GP,
    ID_LEVEL_REWARD_COIN_IOS,
    ID_LEVEL_EXTRA_COIN_IOS,
    // Four groups of three follow, columns 9 to 20; ID_STACK_HINT2_COST, for instance, is 9 + 3 *
    // 3 + 1 = 19.
    ID_CROSS_HINT1_COST,
    ID_CROSS_HINT2_COST,
    ID_CROSS_HINT3_COST,
    ID_CONNECT_HINT1_COST,
    ID_CONNECT_HINT2_COST,
    ID_CONNECT_HINT3_COST,
    ID_SPELL_HINT1_COST,
    ID_SPELL_HINT2_COST,
    ID_SPELL_HINT3_COST,
    ID_STACK_HINT1_COST,
    ID_STACK_HINT2_COST,
    ID_STACK_HINT3_COST,
    ID_NICKNAME_MAX_CHAR,
    ID_P_USER_RV,
    ID_IS_OUTTER_INSERT,
    ID_IS_MAIMAI_OPEN,
    ID_FIRST_FB_RWD,
    ID_FIRST_APPLE_RWD,
    ID_CROSS_UNLOCK_LEVEL,
    ID_CONNECT_UNLOCK_LEVEL,
    ID_SPELL_UNLOCK_LEVEL,
    ID_STACK_UNLOCK_LEVEL,
    ID_STACK_SECTION_REWARD,
    ID_LIGHTNING_WATCH_ADS_COUNT,
    ID_LIGHTNING_RECOVERLIMIT_COUNT,
    ID_LIGHTNING_RECOVER_TIME,
    ID_ENERGY_COIN,
    ID_IS_ENERGY_MODE,
    ID_HB_LIMIT,
    MAX_RECORD
  };

  // The tuning row: 38 integer columns. A switch column is on only when it holds exactly 1.
  class Entry {
   public:
    // Must equal the number of ID_LEVEL_RATEUS_LEVEL_ columns: a larger value leaves the trailing
    // elements at 0 without an error, a smaller one does not compile.
    static constexpr int LevelRateusLevelCount = 2;

    // Throws TableException on the first cell that is not an integer in range; on success the
    // reader has given up its cells.
    explicit Entry(TableCellReader& cells);
    int Id() const { return _id; }
    int LevelRvCoin() const { return _levelRvCoin; }
    int InitCoin() const { return _initCoin; }
    // The Gp and Ios columns are both parsed on every platform, so a bad cell in either pair fails
    // the row; the caller picks the pair that fits.
    int LevelRewardCoinGp() const { return _levelRewardCoinGp; }
    int LevelExtraCoinGp() const { return _levelExtraCoinGp; }
    int LevelRewardCoinIos() const { return _levelRewardCoinIos; }
    int LevelExtraCoinIos() const { return _levelExtraCoinIos; }
    int CrossHint1Cost() const { return _crossHint1Cost; }
    int CrossHint2Cost() const { return _crossHint2Cost; }
    int CrossHint3Cost() const { return _crossHint3Cost; }
    int ConnectHint1Cost() const { return _connectHint1Cost; }
    int ConnectHint2Cost() const { return _connectHint2Cost; }
    int ConnectHint3Cost() const { return _connectHint3Cost; }
    int SpellHint1Cost() const { return _spellHint1Cost; }
    int SpellHint2Cost() const { return _spellHint2Cost; }
    int SpellHint3Cost() const { return _spellHint3Cost; }
    int StackHint1Cost() const { return _stackHint1Cost; }
    int StackHint2Cost() const { return _stackHint2Cost; }
    int StackHint3Cost() const { return _stackHint3Cost; }
    int NicknameMaxChar() const { return _nicknameMaxChar; }
    int PUserRv() const { return _pUserRv; }
    // Returned as the raw int: a cell of 2 is non-zero yet not on, so compare with 1 instead of
    // testing for truth.
    int IsOutterInsert() const { return _isOutterInsert; }
    int IsMaimaiOpen() const { return _isMaimaiOpen; }
    int FirstFbRwd() const { return _firstFbRwd; }
    int FirstAppleRwd() const { return _firstAppleRwd; }
    int CrossUnlockLevel() const { return _crossUnlockLevel; }
    int ConnectUnlockLevel() const { return _connectUnlockLevel; }
    int SpellUnlockLevel() const { return _spellUnlockLevel; }
    int StackUnlockLevel() const { return _stackUnlockLevel; }
    int StackSectionReward() const { return _stackSectionReward; }
    int LightningWatchAdsCount() const { return _lightningWatchAdsCount; }
    int LightningRecoverlimitCount() const { return _lightningRecoverlimitCount; }
    int LightningRecoverTime() const { return _lightningRecoverTime; }
    int EnergyCoin() const { return _energyCoin; }
    int IsEnergyMode() const { return _isEnergyMode; }
    int HbLimit() const { return _hbLimit; }

    const std::array<int, LevelRateusLevelCount>& LevelRateusLevel() const { return _levelRateusLevel; }
    // Element idx for idx 0 or 1; -1 for any other idx.
    int GetLevelRateusLevelByIndex(int idx) const;

    // The row's cells as split.
    std::vector<std::string> strCol;

   private:
    int _id = 0;
    int _levelRvCoin = 0;
    int _initCoin = 0;
    int _levelRewardCoinGp = 0;
    int _levelExtraCoinGp = 0;
    int _levelRewardCoinIos = 0;
    int _levelExtraCoinIos = 0;
    int _crossHint1Cost = 0;
    int _crossHint2Cost = 0;
    int _crossHint3Cost = 0;
    int _connectHint1Cost = 0;
    int _connectHint2Cost = 0;
    int _connectHint3Cost = 0;
    int _spellHint1Cost = 0;
    int _spellHint2Cost = 0;
    int _spellHint3Cost = 0;
    int _stackHint1Cost = 0;
    int _stackHint2Cost = 0;
    int _stackHint3Cost = 0;
    int _nicknameMaxChar = 0;
    int _pUserRv = 0;
    int _isOutterInsert = 0;
    int _isMaimaiOpen = 0;
    int _firstFbRwd = 0;
    int _firstAppleRwd = 0;
    int _crossUnlockLevel = 0;
    int _connectUnlockLevel = 0;
    int _spellUnlockLevel = 0;
    int _stackUnlockLevel = 0;
    int _stackSectionReward = 0;
    int _lightningWatchAdsCount = 0;
    int _lightningRecoverlimitCount = 0;
    int _lightningRecoverTime = 0;
    int _energyCoin = 0;
    int _isEnergyMode = 0;
    int _hbLimit = 0;
    // Declared last, so it is initialised last; the constructor's list keeps the same order.
    std::array<int, LevelRateusLevelCount> _levelRateusLevel{};
  };
};

// The game's economy and rule switches; the game reads row 1 only, at the moment of use.
class TableGameConfig final : public TableBase<TableGameConfigDef> {
 public:
  // Every reader takes row 1.
  std::string CheckRequiredRows() const override { return RequireRowOne(*this); }
};
