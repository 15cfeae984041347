#pragma once

#include <vector>

#include "engine/math.h"

namespace engine {

// A Catmull-Rom spline through its points (3D), measured by arc length so that a point can be
// asked for at a fraction of the whole length: moving that fraction evenly moves at constant speed.
// Each segment between two points is measured with `resolution` pieces (each in a few finer steps). The ends continue
// the first and last segments straight, so the curve leaves and reaches its ends without a kink.
class CatmullRomPath {
 public:
  // Repeated neighbouring points are dropped; fewer than two points make a path of length 0 that
  // stays at its one point (or the origin).
  explicit CatmullRomPath(std::vector<Vector3> points, int resolution = 10);

  float Length() const { return length_; }
  const std::vector<Vector3>& points() const { return points_; }

  // The point at `fraction` (0 to 1, clamped) of the length along the curve.
  Vector3 PointAtFraction(float fraction) const;
  Vector3 PointAtDistance(float distance) const;
  // The point at parameter u (0 to 1) of segment `segment`, unmeasured.
  Vector3 PointOnSegment(int segment, float u) const;
  int segmentCount() const { return static_cast<int>(points_.size()) - 1; }

 private:
  std::vector<Vector3> points_;
  int resolution_;
  // Arc length at every measuring step: cumulative_[s * resolution_ + k] is the length up to
  // parameter k / resolution_ of segment s (resolution_ counts the finer steps).
  std::vector<float> cumulative_;
  float length_ = 0.0f;
};

}  // namespace engine
