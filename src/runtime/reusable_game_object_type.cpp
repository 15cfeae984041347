/*
 * Turns the two pool enumerations into text by using the enumerator's value as an index into a
 * name table. The tables and the enumerations in the header must therefore keep the same order,
 * with no gaps. The text becomes the first half of the pool keys, so changing a name changes its
 * key.
 */
#include "runtime/reusable_game_object_type.h"

#include <iterator>

namespace {

// Position equals value: CoinFly is 1 and finds "CoinFly". A kind added in the middle of the
// enumeration needs its name at the same place here.
constexpr const char* kReusableNames[] = {
    "None",
    "CoinFly",
    "EnergyFly",
    "LetterCoinFly",
    "ComboElement",
    "Hint1Fly",
    "Hint2Fly",
    "Hint3Fly",
    "StarView",
    "LinkedAreaLetterView",
    "StackLetterSelectView",
    "StackLetterTargetView",
    "StackLetterFly",
    "StackAnswerView",
    "StackHint1View",
    "StackHint2View",
    "SpellSelectLetterView",
    "SpellTargetLetterView",
    "SpellExtraFly",
    "SpellHint1View",
    "SpellHint2View",
    "SpellHint3View",
    "CrossLetterSelectView",
    "CrossTargetLetterView",
    "CrossLetterFlyView",
    "CrossHint1View",
    "CrossHint2View",
    "CrossHint3View",
    "ConnectLetterTargetView",
    "ConnectLetterSelectView",
    "ConnectLetterFlyView",
    "ConnectHint1View",
    "ConnectHint2View",
    "ConnectHint3View",
    "EffectGood",
    "EffectGreat",
    "EffectBrilliant",
    "EffectWonderful",
    "EffectAmazing",
    "EffectExcellent",
    "EffectFantastic",
    "EffectIncredible",
};

constexpr const char* kItemNames[] = {"NONE",      "COIN",    "RANDOM_HINT", "POINT_HINT",    "MULTI_HINT",
                                      "PRE_BONUS", "SHUFFLE", "STAR",        "WEEKEND_SCORE", "COUNT"};

}  // namespace

const char* ToString(ReusableGameObjectType type) {
  int i = static_cast<int>(type);
  return i >= 0 && i < static_cast<int>(std::size(kReusableNames)) ? kReusableNames[i] : "";
}

const char* ToString(ItemType type) {
  // NONE is -1.
  int i = static_cast<int>(type) + 1;
  // COIN is 0 and reads slot 1; COUNT is 8 and reads slot 9, the last; -2 gives index -1 and so
  // "".
  return i >= 0 && i < static_cast<int>(std::size(kItemNames)) ? kItemNames[i] : "";
}
