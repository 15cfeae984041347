#pragma once

#include "engine/math.h"

namespace engine {

// Implemented by components that decide whether a touch at a screen point may hit the graphics on
// their object and below (masks, canvas groups, images with an alpha threshold, custom hole masks).
// False lets the touch fall through to whatever lies below.
class ICanvasRaycastFilter {
 public:
  virtual ~ICanvasRaycastFilter() = default;
  virtual bool IsRaycastLocationValid(Vector2 screenPoint) const = 0;
};

}  // namespace engine
