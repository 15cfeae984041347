/*
 * Forwards requests from puzzle screens to the combo layer, the effects manager and the guider,
 * keeping no state of its own.
 */
#include "screens/base/puzzle_screen_links.h"

#include "engine/math.h"
#include "engine/ui/rect_transform.h"
#include "runtime/base_effect.h"
#include "runtime/effects_manager.h"
#include "ui/combo_layer.h"
#include "ui/guider.h"

namespace PuzzleScreenLinks {

// A missing parent, manager or effect gives false and plays nothing, so the caller can tell
// whether praise appeared. The slot number is passed on unchecked.
bool PlayEncourageEffect(int slot, engine::RectTransform* parent) {
  if (!parent) return false;
  EffectsManager* effects = EffectsManager::Instance();
  BaseEffect* effect = effects ? effects->GetEncourageEffect(slot) : nullptr;
  if (!effect) return false;
  effect->Play(parent, engine::Vector3::Zero());
  return true;
}

void SetComboNum(int num) { ComboLayer::SetComboNum(num); }
void ShowCombo(bool immediately, bool force) { ComboLayer::Show(immediately, force); }
void HideCombo(bool immediately, bool force) { ComboLayer::Hide(immediately, force); }
void PushInCombo(bool immediately, bool force) { ComboLayer::PushIn(immediately, force); }
void ClearGuider(Guider& guider) { guider.Clear(); }

}  // namespace PuzzleScreenLinks
