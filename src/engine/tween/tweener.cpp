/*
 * Turns loop time into eased progress for Apply, and a speed into a duration.
 */
#include "engine/tween/tweener.h"

namespace engine {

void Tweener::Render(int, int loopIndex, double loopTime, bool, bool) {
  double d = duration;
  double p = d > 0.0 ? loopTime / d : 1.0;
  if (loopType == LoopType::Yoyo && (loopIndex % 2) == 1) p = 1.0 - p;
  float linear = static_cast<float>(p);
  Apply(Evaluate(ease, linear), linear);
}

void Tweener::ResolveSpeed() {
  if (!speedBased) return;
  // Cleared so a repeat call cannot take the resolved duration for a speed.
  speedBased = false;
  float speed = duration;
  duration = speed > 0.0f ? Distance() / speed : 0.0f;
}

}  // namespace engine
