/*
 * Computes scroll motion and limits along one axis from plain numbers. The bounds functions work
 * on content and view extents, and the motion functions advance a position or speed by one time
 * step. The only state carried between calls is the velocity the caller passes to SmoothDamp.
 */
#include "engine/ui/scroll_math.h"

#include <algorithm>
#include <cmath>

namespace engine {

float RubberDelta(float overStretching, float viewSize) {
  if (viewSize <= 0.0f) return 0.0f;
  float sign = overStretching < 0 ? -1.0f : 1.0f;
  // With a view of 500, a pull of 100 moves the content about 49.5 units.
  return (1.0f - 1.0f / (std::fabs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * sign;
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime, float maxSpeed) {
  smoothTime = std::max(0.0001f, smoothTime);
  if (deltaTime <= 0.0f) return current;
  float omega = 2.0f / smoothTime;
  float x = omega * deltaTime;
  float ex = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float change = current - target;
  float originalTo = target;
  float maxChange = maxSpeed * smoothTime;
  // Limiting the distance is what limits the speed to about maxSpeed.
  change = std::clamp(change, -maxChange, maxChange);
  target = current - change;
  float temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * ex;
  float output = target + (change + temp) * ex;
  // Never overshoot the target.
  if ((originalTo - current > 0.0f) == (output > originalTo)) {
    output = originalTo;
    velocity = (output - originalTo) / deltaTime;
  }
  return output;
}

float Decelerate(float velocity, float decelerationRate, float deltaTime) {
  // The power makes the result independent of frame rate: two half-second steps slow as much as
  // one full second.
  velocity *= std::pow(decelerationRate, deltaTime);
  return std::fabs(velocity) < 1.0f ? 0.0f : velocity;
}

ScrollBounds AdjustScrollBounds(ScrollBounds b, float contentPivot) {
  float view = b.viewMax - b.viewMin;
  float content = b.contentMax - b.contentMin;
  float excess = view - content;
  if (excess > 0.0f) {
    // A view of 500, content of 300 and pivot 1 put all 200 extra units below, so the top edge
    // stays.
    b.contentMin -= excess * contentPivot;
    b.contentMax += excess * (1.0f - contentPivot);
  }
  return b;
}

float ScrollOffset(const ScrollBounds& b, float delta) {
  float mn = b.contentMin + delta, mx = b.contentMax + delta;
  float maxOffset = b.viewMax - mx;
  float minOffset = b.viewMin - mn;
  // A gap at the start is closed first. With view 0..100, content 0..300 and a delta of 20, the
  // result is -20.
  if (minOffset < -0.001f) return minOffset;
  if (maxOffset > 0.001f) return maxOffset;
  return 0.0f;
}

float NormalizedScrollPosition(const ScrollBounds& b) {
  float content = b.contentMax - b.contentMin;
  float view = b.viewMax - b.viewMin;
  // Nothing is hidden here, so the division below would be by zero or a negative length.
  if (content <= view + 0.0001f) return b.viewMin > b.contentMin ? 1.0f : 0.0f;
  return (b.viewMin - b.contentMin) / (content - view);
}

float ContentShiftForNormalized(const ScrollBounds& b, float value) {
  float hidden = (b.contentMax - b.contentMin) - (b.viewMax - b.viewMin);
  // Content -100..300 in view 0..200 hides 200 units; a value of 1 wants the minimum at -200, a
  // shift of -100.
  float wantedMin = b.viewMin - value * hidden;
  return wantedMin - b.contentMin;
}

}  // namespace engine
