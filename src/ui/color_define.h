#pragma once

#include "engine/math.h"

// Shared colour constants.
struct ColorDefine {
  // White with no alpha: fades from it keep the colour.
  static inline const engine::Color Transparent{1.0f, 1.0f, 1.0f, 0.0f};
};
