#pragma once

#include "core/component_base.h"

// The command line's auto-play plays on from the hall: the automatic player steps only the dialogs
// that have a step of their own, and the hall has none, so a run from an empty data folder would
// stay there. While auto-play is on, this presses the hall's level button at the player's pace, and
// one time in SHOP_VISIT_ODDS goes to the shop instead, where auto-play buys a coin pack.
class AutoPlayHallStep : public ComponentBase {
 public:
  static constexpr int SHOP_VISIT_ODDS = 4;

  static AutoPlayHallStep* Create();
  void Update() override;

 private:
  double untilNext_ = 0.0;
};
