#pragma once

#include <optional>

#include "core/component_base.h"

namespace engine {
class Transform;
}

// Keeps a nested canvas, or without one a sprite renderer, ordered relative to the dialog or layer
// that contains it: its order is the container's SortingOrder plus the order it had when it was
// first refreshed. Refreshes itself on its first frame; containers call RefreshUIOrder on their
// subtree when their order changes. An object with neither is left alone.
class UIOrder : public ComponentBase {
 public:
  void Refresh();
  // Refreshes every UIOrder of the active part of the subtree, parents before children.
  static void RefreshUIOrder(engine::Transform* t);

  std::optional<int> originOrder;

 protected:
  void Start() override { Refresh(); }
};
