#pragma once

namespace engine {

// The maths of a scroll view along one axis, free of scene objects.

// How far content dragged `overStretching` units past its limit actually moves: the pull weakens as
// it grows and never reaches a whole view size.
float RubberDelta(float overStretching, float viewSize);

// Moves `current` toward `target` like a damped spring that settles in about `smoothTime` seconds;
// `velocity` carries the speed between calls.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                 float maxSpeed = 1e30f);

// Speed left after `deltaTime` seconds of free movement at `decelerationRate` (the share of speed
// kept per second); small speeds stop.
float Decelerate(float velocity, float decelerationRate, float deltaTime);

// Content and view extents along the axis, in the same space.
struct ScrollBounds {
  float contentMin = 0, contentMax = 0;
  float viewMin = 0, viewMax = 0;
};

// Content shorter than the view is treated as the view's length, grown around the content's pivot
// (0..1 along the axis), as a player sees it: such content cannot scroll.
ScrollBounds AdjustScrollBounds(ScrollBounds b, float contentPivot);
// The move that brings content shifted by `delta` back within the view (0 when it is inside).
float ScrollOffset(const ScrollBounds& b, float delta);
// 0 at the start (bottom or left), 1 at the end; outside 0..1 while over-scrolled.
float NormalizedScrollPosition(const ScrollBounds& b);
// The content shift that gives normalized position `value`.
float ContentShiftForNormalized(const ScrollBounds& b, float value);

}  // namespace engine
