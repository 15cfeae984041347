#include "engine/tween/catmull_rom_path.h"

#include <algorithm>

namespace engine {

namespace {

// Each asked-for piece is measured in a few finer steps: the parameter is spread unevenly along a
// curved segment, and straight pieces of a tenth of a long segment would show it as uneven speed.
constexpr int MEASURE_STEPS_PER_PIECE = 4;

}  // namespace

CatmullRomPath::CatmullRomPath(std::vector<Vector3> points, int resolution)
    : resolution_(std::max(1, resolution) * MEASURE_STEPS_PER_PIECE) {
  for (const auto& p : points) {
    if (points_.empty() || Vector3::Distance(points_.back(), p) > 1e-5f) points_.push_back(p);
  }
  if (points_.size() < 2) {
    cumulative_.push_back(0.0f);
    return;
  }
  const int segments = segmentCount();
  cumulative_.reserve(static_cast<std::size_t>(segments * resolution_ + 1));
  cumulative_.push_back(0.0f);
  Vector3 previous = points_.front();
  float total = 0.0f;
  for (int s = 0; s < segments; ++s) {
    for (int k = 1; k <= resolution_; ++k) {
      Vector3 p = PointOnSegment(s, static_cast<float>(k) / resolution_);
      total += Vector3::Distance(previous, p);
      cumulative_.push_back(total);
      previous = p;
    }
  }
  length_ = total;
}

Vector3 CatmullRomPath::PointOnSegment(int segment, float u) const {
  if (points_.empty()) return {};
  if (points_.size() == 1) return points_.front();
  const int last = segmentCount();
  segment = std::clamp(segment, 0, last - 1);
  const Vector3 p1 = points_[segment];
  const Vector3 p2 = points_[segment + 1];
  const Vector3 p0 = segment > 0 ? points_[segment - 1] : p1 + (p1 - p2);
  const Vector3 p3 = segment + 2 <= last ? points_[segment + 2] : p2 + (p2 - p1);
  const float u2 = u * u;
  const float u3 = u2 * u;
  // The uniform Catmull-Rom basis.
  return (p1 * 2.0f + (p2 - p0) * u + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * u2 +
          (p1 * 3.0f - p0 - p2 * 3.0f + p3) * u3) *
         0.5f;
}

Vector3 CatmullRomPath::PointAtDistance(float distance) const {
  if (points_.size() < 2) return points_.empty() ? Vector3{} : points_.front();
  if (distance <= 0.0f) return points_.front();
  if (distance >= length_) return points_.back();
  // The measuring step that holds the distance, then the parameter inside it by linear share.
  auto it = std::upper_bound(cumulative_.begin(), cumulative_.end(), distance);
  const int index = static_cast<int>(it - cumulative_.begin());  // 1 .. size-1
  const float before = cumulative_[index - 1];
  const float span = cumulative_[index] - before;
  const float share = span > 0.0f ? (distance - before) / span : 0.0f;
  const int step = index - 1;
  const int segment = step / resolution_;
  const float u = (static_cast<float>(step % resolution_) + share) / resolution_;
  return PointOnSegment(segment, u);
}

Vector3 CatmullRomPath::PointAtFraction(float fraction) const {
  if (fraction >= 1.0f) return points_.empty() ? Vector3{} : points_.back();
  return PointAtDistance(math::Clamp01(fraction) * length_);
}

}  // namespace engine
