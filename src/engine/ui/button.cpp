/*
 * Pointer clicks and direct Press() calls reach listeners through one interactable check.
 */
#include "engine/ui/button.h"

#include "engine/game_object.h"

namespace engine {

void Button::OnPointerClick(PointerEventData&) { Press(); }

void Button::Press() {
  if (!IsInteractable()) return;
  onClick_.Invoke();
}

}  // namespace engine
