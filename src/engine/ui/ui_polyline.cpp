/*
 * Turns neighbouring points into quads of four vertices, offset half the line width to either
 * side.
 */
#include "engine/ui/ui_polyline.h"

namespace engine {

void UIPolyline::OnPopulateMesh(std::vector<UIVertex>& out) const {
  const float half = lineWidth_ * 0.5f;
  for (std::size_t i = 1; i < points_.size(); ++i) {
    Vector2 a = points_[i - 1], b = points_[i];
    Vector2 dir = (b - a).Normalized();
    // A zero direction gives no side to offset towards, so nothing is emitted.
    if (dir == Vector2()) continue;
    Vector2 n{-dir.y * half, dir.x * half};
    out.push_back({Vector3(a + n), color(), {0, 1}});
    out.push_back({Vector3(b + n), color(), {1, 1}});
    out.push_back({Vector3(b - n), color(), {1, 0}});
    out.push_back({Vector3(a - n), color(), {0, 0}});
  }
}

}  // namespace engine
