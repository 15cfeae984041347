#pragma once

#include <functional>

#include "data/base_puzzle_data.h"

class UserData;

// The player data as the dormant modes' models reach it: hint uses are counted in its statistics.
//
// The runtime installs the provider once its player data exists and keeps that data for the whole
// run; the provider is asked on every use and may return null (tests, tools), and then a use is
// counted in the level only.
class ModeUserData {
 public:
  using Provider = std::function<UserData*()>;

  static void SetProvider(Provider provider);
  static UserData* Get();

  // One use of a hint (Hint1, Hint2 or Hint3 in the shared sense) in the statistics under the
  // mode's puzzle type, then one counted change of the player data.
  static void CountHintUse(PuzzleType puzzleType, HintType hint);
};
