#pragma once

#include "engine/ui/button.h"

// A button pressed only where its image is drawn: touches on pixels with alpha below 0.1 fall
// through.
class AlphaHitTestButton : public engine::Button {
 public:
  static constexpr float kAlphaThreshold = 0.1f;

  void Awake() override;
};
