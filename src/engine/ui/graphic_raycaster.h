#pragma once

#include "engine/component.h"

namespace engine {

// Lets the pointer hit the graphics of the canvas on its object (a nested canvas needs its own).
// Switching it off makes that canvas ignore touches while it still draws.
class GraphicRaycaster : public Component {
 public:
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
};

}  // namespace engine
