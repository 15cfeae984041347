#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/canvas_renderer.h"

// Copies the colour of one UI renderer to others whenever it changes: `lastColor` holds the colour
// last copied. Does nothing without a target.
void PropagateRendererColor(engine::CanvasRenderer* target,
                            const std::vector<engine::Ref<engine::CanvasRenderer>>& children, engine::Color& lastColor);

// Gives a button's child graphics the tint its transition gives its target graphic, once per
// change. Both references come from the template. Runs every frame after all updates.
class ButtonColorGroup : public engine::Component {
 public:
  engine::Ref<engine::CanvasRenderer> targetRenderer;
  std::vector<engine::Ref<engine::CanvasRenderer>> childrenRenderers;
  engine::Color lastColor = engine::Color::Clear();

  void LateUpdate() override { PropagateRendererColor(targetRenderer.Get(), childrenRenderers, lastColor); }
};
