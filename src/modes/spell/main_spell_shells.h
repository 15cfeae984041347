#pragma once

#include "screens/base/base_how_to_play_dialog.h"
#include "screens/base/base_map_dialog.h"
#include "screens/base/base_settlement_dialog.h"

class BaseSpellSettlementView : public BaseSettlementView {};
class MainSpellSettlementView : public BaseSpellSettlementView {};

// The Spell level-clear screen ("Main_Spell_Settlement_Dialog"): the level-clear template bound to
// the mode; its continue button enters the next Spell level, with no energy asked for.
class MainSpellSettlementDialog : public BaseSettlementDialog<MainSpellSettlementView> {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Spell_Settlement_Dialog";

  void OnContinueButtonClick() override;
};

class MainSpellMapView : public BaseMapView {};

// The Spell level map ("Main_Spell_Map_Dialog").
class MainSpellMapDialog : public BaseMapDialog<MainSpellMapView> {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Spell_Map_Dialog";
};

class MainSpellHowToPlayView : public BaseHowToPlayView {};

// The Spell mode's how-to-play page ("Main_Spell_How_To_Play_Dialog").
class MainSpellHowToPlayDialog : public BaseHowToPlayDialog<MainSpellHowToPlayView> {
 public:
  static constexpr const char* TEMPLATE_NAME = "Main_Spell_How_To_Play_Dialog";
};
