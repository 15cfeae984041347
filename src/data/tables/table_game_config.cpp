/*
 * Turns the cells of one game_config row into typed integers and answers indexed lookups of the
 * _levelRateusLevel pair. Each cell is parsed by its column constant, so a cell that is not an
 * integer in range ends construction with a TableException. The raw cells are taken over only
 * after parsing is done.
 */
#include "data/tables/table_game_config.h"

// The list follows the declaration order of the members, not the column order: _levelRateusLevel
// comes last although its cells are columns 3 and 4.
TableGameConfigDef::Entry::Entry(TableCellReader& cells)
    : strCol(),
      _id(cells.Int(ID_ID)),
      _levelRvCoin(cells.Int(ID_LEVEL_RV_COIN)),
      _initCoin(cells.Int(ID_INIT_COIN)),
      _levelRewardCoinGp(cells.Int(ID_LEVEL_REWARD_COIN_GP)),
      _levelExtraCoinGp(cells.Int(ID_LEVEL_EXTRA_COIN_GP)),
      _levelRewardCoinIos(cells.Int(ID_LEVEL_REWARD_COIN_IOS)),
      _levelExtraCoinIos(cells.Int(ID_LEVEL_EXTRA_COIN_IOS)),
      _crossHint1Cost(cells.Int(ID_CROSS_HINT1_COST)),
      _crossHint2Cost(cells.Int(ID_CROSS_HINT2_COST)),
      _crossHint3Cost(cells.Int(ID_CROSS_HINT3_COST)),
      _connectHint1Cost(cells.Int(ID_CONNECT_HINT1_COST)),
      _connectHint2Cost(cells.Int(ID_CONNECT_HINT2_COST)),
      _connectHint3Cost(cells.Int(ID_CONNECT_HINT3_COST)),
      _spellHint1Cost(cells.Int(ID_SPELL_HINT1_COST)),
      _spellHint2Cost(cells.Int(ID_SPELL_HINT2_COST)),
      _spellHint3Cost(cells.Int(ID_SPELL_HINT3_COST)),
      _stackHint1Cost(cells.Int(ID_STACK_HINT1_COST)),
      _stackHint2Cost(cells.Int(ID_STACK_HINT2_COST)),
      _stackHint3Cost(cells.Int(ID_STACK_HINT3_COST)),
      _nicknameMaxChar(cells.Int(ID_NICKNAME_MAX_CHAR)),
      _pUserRv(cells.Int(ID_P_USER_RV)),
      _isOutterInsert(cells.Int(ID_IS_OUTTER_INSERT)),
      _isMaimaiOpen(cells.Int(ID_IS_MAIMAI_OPEN)),
      _firstFbRwd(cells.Int(ID_FIRST_FB_RWD)),
      _firstAppleRwd(cells.Int(ID_FIRST_APPLE_RWD)),
      _crossUnlockLevel(cells.Int(ID_CROSS_UNLOCK_LEVEL)),
      _connectUnlockLevel(cells.Int(ID_CONNECT_UNLOCK_LEVEL)),
      _spellUnlockLevel(cells.Int(ID_SPELL_UNLOCK_LEVEL)),
      _stackUnlockLevel(cells.Int(ID_STACK_UNLOCK_LEVEL)),
      _stackSectionReward(cells.Int(ID_STACK_SECTION_REWARD)),
      _lightningWatchAdsCount(cells.Int(ID_LIGHTNING_WATCH_ADS_COUNT)),
      _lightningRecoverlimitCount(cells.Int(ID_LIGHTNING_RECOVERLIMIT_COUNT)),
      _lightningRecoverTime(cells.Int(ID_LIGHTNING_RECOVER_TIME)),
      _energyCoin(cells.Int(ID_ENERGY_COIN)),
      _isEnergyMode(cells.Int(ID_IS_ENERGY_MODE)),
      _hbLimit(cells.Int(ID_HB_LIMIT)),
      _levelRateusLevel{cells.Int(ID_LEVEL_RATEUS_LEVEL_0), cells.Int(ID_LEVEL_RATEUS_LEVEL_1)} {
  // TakeCells moves the strings out of the reader, so no Int call may follow it.
  strCol = cells.TakeCells();
}

int TableGameConfigDef::Entry::GetLevelRateusLevelByIndex(int idx) const {
  // Negative indexes must be caught before the cast, which would turn -1 into a huge unsigned
  // index; idx 1 passes and gives the value of column 4, idx 2 gives -1.
  if (idx < 0 || idx >= LevelRateusLevelCount) return -1;
  return _levelRateusLevel[static_cast<std::size_t>(idx)];
}
