#pragma once

// The kinds of pooled screen objects; their names are the first half of the pool keys ("CoinFly_0").
// None is never pooled.
enum class ReusableGameObjectType {
  None = 0,
  CoinFly = 1,
  EnergyFly = 2,
  LetterCoinFly = 3,
  ComboElement = 4,
  Hint1Fly = 5,
  Hint2Fly = 6,
  Hint3Fly = 7,
  StarView = 8,
  LinkedAreaLetterView = 9,
  StackLetterSelectView = 10,
  StackLetterTargetView = 11,
  StackLetterFly = 12,
  StackAnswerView = 13,
  StackHint1View = 14,
  StackHint2View = 15,
  SpellSelectLetterView = 16,
  SpellTargetLetterView = 17,
  SpellExtraFly = 18,
  SpellHint1View = 19,
  SpellHint2View = 20,
  SpellHint3View = 21,
  CrossLetterSelectView = 22,
  CrossTargetLetterView = 23,
  CrossLetterFlyView = 24,
  CrossHint1View = 25,
  CrossHint2View = 26,
  CrossHint3View = 27,
  ConnectLetterTargetView = 28,
  ConnectLetterSelectView = 29,
  ConnectLetterFlyView = 30,
  ConnectHint1View = 31,
  ConnectHint2View = 32,
  ConnectHint3View = 33,
  EffectGood = 34,
  EffectGreat = 35,
  EffectBrilliant = 36,
  EffectWonderful = 37,
  EffectAmazing = 38,
  EffectExcellent = 39,
  EffectFantastic = 40,
  EffectIncredible = 41,
};

// The kinds of the pool's second configuration list (pre-filled only; nothing fetches them).
enum class ItemType {
  NONE = -1,
  COIN = 0,
  RANDOM_HINT = 1,
  POINT_HINT = 2,
  MULTI_HINT = 3,
  PRE_BONUS = 4,
  SHUFFLE = 5,
  STAR = 6,
  WEEKEND_SCORE = 7,
  COUNT = 8,
};

// The enumerator's name; "" for a value outside the enumeration.
const char* ToString(ReusableGameObjectType type);
const char* ToString(ItemType type);
