/*
 * Pushes one renderer's colour to a list of others, with the caller keeping the last colour
 * between calls.
 */
#include "ui/button_color_group.h"

void PropagateRendererColor(engine::CanvasRenderer* target,
                            const std::vector<engine::Ref<engine::CanvasRenderer>>& children,
                            engine::Color& lastColor) {
  if (!target || children.empty()) return;
  const engine::Color c = target->GetColor();
  // A child recoloured elsewhere keeps that colour until the target's next change.
  if (c == lastColor) return;
  lastColor = c;
  for (const auto& ref : children) {
    if (engine::CanvasRenderer* r = ref.Get()) r->SetColor(c);
  }
}
