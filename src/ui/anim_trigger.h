#pragma once

#include "engine/component.h"

// A switch a clip can throw: when `play` is set, the next frame clears it and plays the object's
// default clip.
class AnimTrigger : public engine::Component {
 public:
  bool play = false;

  void Update() override;
};
