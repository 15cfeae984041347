/*
 * Switches a pooled hint's glow off on reset and on again as its appear clip starts.
 */
#include "ui/hint_fly_view.h"

#include "core/game_utils.h"
#include "engine/game_object.h"

void HintFlyView::Reset(const std::shared_ptr<engine::Sprite>&) {
  if (effectGo) effectGo->SetActive(false);
}

void HintFlyView::PlayAppearAnim() {
  if (effectGo) effectGo->SetActive(true);
  GameUtils::PlayAnim(gameObject(), "Ani-Shop-Hint");
}
