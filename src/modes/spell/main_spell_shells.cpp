#include "modes/spell/main_spell_shells.h"

#include <algorithm>
#include <memory>

#include "core/event_manager.h"
#include "core/scene_events.h"
#include "core/ui_manager.h"
#include "data/localization_manager.h"
#include "modes/spell/spell_levels.h"
#include "runtime/bg_manager.h"
#include "screens/stack/stack_screen_services.h"

void MainSpellSettlementDialog::Init(PuzzleType type, int clearedLevel, bool isFirstPass, int combo) {
  BaseSettlementDialog<MainSpellSettlementView>::Init(type, clearedLevel, isFirstPass, combo);
  nextLevel = std::clamp(clearedLevel + 1, 1, std::max(1, SpellLevels::GetMaxLevel()));
  // Entering a Spell level takes no energy: the badge would promise a cost that never comes.
  if (MainSpellSettlementView* v = View()) {
    if (v->energyGo) v->energyGo->SetActive(false);
  }
}

void MainSpellSettlementDialog::OnContinueButtonClick() {
  if (leaving) return;
  leaving = true;
  PlaySound("click");
  const std::shared_ptr<BGInfo> bg = StackScreenServices::CurrentBgInfo();
  const engine::Color theme = bg ? bg->themeColor : engine::Color{};
  const int square = bg ? bg->squareColorIndex : 0;
  const int next = nextLevel;
  UIManager* ui = UIManager::InstanceIfExists();
  if (!ui) return;
  ui->PopDialog(this, [next, theme, square] {
    EventManager::GlobalSend(SceneEvents::SwitchToPuzzleDialog::Create(PuzzleType::MainSpell, next, theme, square));
  });
}
