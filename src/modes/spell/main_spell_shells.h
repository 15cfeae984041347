#pragma once

#include "screens/stack/base_how_to_play_dialog.h"
#include "screens/stack/base_settlement_dialog.h"

class BaseSpellSettlementView : public BaseSettlementView {};
class MainSpellSettlementView : public BaseSpellSettlementView {};

// The Spell level-clear screen ("Main_Spell_Settlement_Dialog"): the level-clear template bound to
// the mode; its continue button enters the next Spell level, with no energy asked for.
class MainSpellSettlementDialog : public BaseSettlementDialog<MainSpellSettlementView> {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Spell_Settlement_Dialog";

  // The next level comes from the Spell levels (the puzzle manager serves the Stack mode only).
  void Init(PuzzleType type, int clearedLevel, bool isFirstPass, int combo) override;
  void OnContinueButtonClick() override;

 private:
  bool leaving = false;
};

class MainSpellHowToPlayView : public BaseHowToPlayView {};

// The Spell mode's how-to-play page ("Main_Spell_How_To_Play_Dialog").
class MainSpellHowToPlayDialog : public BaseHowToPlayDialog<MainSpellHowToPlayView> {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Spell_How_To_Play_Dialog";
};
