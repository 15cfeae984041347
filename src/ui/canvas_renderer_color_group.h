#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/canvas_renderer.h"

// ButtonColorGroup that finds its renderers itself when it wakes: its own renderer is the target
// (unless one was set) and every renderer of the object and below, inactive ones too, follows it.
class CanvasRendererColorGroup : public engine::Component {
 public:
  engine::Ref<engine::CanvasRenderer> targetRenderer;
  std::vector<engine::Ref<engine::CanvasRenderer>> childrenRenderers;
  engine::Color lastColor = engine::Color::Clear();

  void Awake() override;
  void LateUpdate() override;
};
