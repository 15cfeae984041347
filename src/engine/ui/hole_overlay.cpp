#include "engine/ui/hole_overlay.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/redraw.h"
#include "engine/ui/rect_transform.h"

namespace engine {

namespace {

// Distance from p (inside r) to r's edge along the unit direction d.
float DistanceToRectEdge(const Rect& r, Vector2 p, Vector2 d) {
  float t = 1e30f;
  if (d.x > 1e-6f) t = std::min(t, (r.xMax() - p.x) / d.x);
  if (d.x < -1e-6f) t = std::min(t, (r.xMin() - p.x) / d.x);
  if (d.y > 1e-6f) t = std::min(t, (r.yMax() - p.y) / d.y);
  if (d.y < -1e-6f) t = std::min(t, (r.yMin() - p.y) / d.y);
  return std::max(0.0f, t);
}

// The point where the ray from p along d leaves r, put exactly on the edge (or corner) it meets. The
// strips around the box meet the ring there: a coordinate off by one float step truncates to the
// pixel row beside the strip's and leaves that row unpainted.
Vector2 PointOnRectEdge(const Rect& r, Vector2 p, Vector2 d) {
  Vector2 q = p + d * DistanceToRectEdge(r, p, d);
  auto snap = [](float v, float lo, float hi) {
    v = std::clamp(v, lo, hi);
    if (std::fabs(v - lo) < 1e-3f) return lo;
    if (std::fabs(v - hi) < 1e-3f) return hi;
    return v;
  };
  return {snap(q.x, r.xMin(), r.xMax()), snap(q.y, r.yMin(), r.yMax())};
}

}  // namespace

void HoleOverlay::SetHole(Shape shape, Vector2 center, Vector2 size, float cornerRadius) {
  Redraw::Assign(shape_, shape);
  Redraw::Assign(center_, center);
  Redraw::Assign(size_, Vector2(std::max(0.0f, size.x), std::max(0.0f, size.y)));
  Redraw::Assign(cornerRadius_, std::max(0.0f, cornerRadius));
}

void HoleOverlay::SetSoftness(float units) { Redraw::Assign(softness_, std::max(0.0f, units)); }

float HoleOverlay::EdgeDistance(Vector2 d) const {
  const float a = size_.x * 0.5f, b = size_.y * 0.5f;
  const float ax = std::fabs(d.x), ay = std::fabs(d.y);
  switch (shape_) {
    case Shape::None: return 0.0f;
    case Shape::Circle: {
      return std::min(a, b);
    }
    case Shape::Ellipse: {
      if (a <= 0 || b <= 0) return 0.0f;
      return 1.0f / std::sqrt((d.x / a) * (d.x / a) + (d.y / b) * (d.y / b));
    }
    case Shape::Rectangle:
    case Shape::RoundedRectangle: {
      float t = std::min(ax > 1e-6f ? a / ax : 1e30f, ay > 1e-6f ? b / ay : 1e30f);
      const float c = shape_ == Shape::RoundedRectangle ? std::min(cornerRadius_, std::min(a, b)) : 0.0f;
      if (c <= 0) return t;
      // Past the straight part of the edge the ray meets the corner's circle.
      const float x = ax * t, y = ay * t;
      if (x <= a - c || y <= b - c) return t;
      const float cx = a - c, cy = b - c;
      // |s (ax, ay) - (cx, cy)| = c, the larger root.
      const float dot = ax * cx + ay * cy;
      const float disc = dot * dot - (cx * cx + cy * cy - c * c);
      return dot + std::sqrt(std::max(0.0f, disc));
    }
  }
  return 0.0f;
}

bool HoleOverlay::InHole(Vector2 local) const {
  if (shape_ == Shape::None) return false;
  Vector2 v = local - center_;
  float len = std::sqrt(v.x * v.x + v.y * v.y);
  if (len < 1e-6f) return size_.x > 0 && size_.y > 0;
  return len <= EdgeDistance(Vector2(v.x / len, v.y / len));
}

bool HoleOverlay::IsRaycastLocationValid(Vector2 screenPoint) const {
  RectTransform* rt = rectTransform();
  Vector2 local;
  if (!rt || !ScreenPointToLocalPointInRectangle(*rt, screenPoint, &local)) return true;
  return !InHole(local);
}

bool HoleOverlay::PopulateTriangles(UITriangles& out) const {
  out.vertices.clear();
  out.indices.clear();
  RectTransform* rt = rectTransform();
  if (!rt) return true;
  const Rect r = rt->rect();
  const Color solid = color();
  Color clear = solid;
  clear.a = 0.0f;
  auto add = [&](Vector2 p, Color c) {
    out.vertices.push_back({Vector3(p.x, p.y, 0), c, {0, 0}});
    return static_cast<int>(out.vertices.size()) - 1;
  };
  if (shape_ == Shape::None || size_.x <= 0 || size_.y <= 0) {
    int a = add({r.xMin(), r.yMax()}, solid), b = add({r.xMax(), r.yMax()}, solid);
    int c = add({r.xMax(), r.yMin()}, solid), d = add({r.xMin(), r.yMin()}, solid);
    out.indices = {a, b, c, a, c, d};
    return true;
  }
  const Vector2 centre(std::clamp(center_.x, r.xMin(), r.xMax()), std::clamp(center_.y, r.yMin(), r.yMax()));
  // The hole with its soft edge fits a box; outside it the layer is four plain strips, inside it a
  // ring of rays from the hole's centre. Keeping the thin triangles of the ring off the layer's own
  // edges keeps its corners covered (thin slivers at a target's edge lose pixels).
  const Vector2 reach(size_.x * 0.5f + softness_, size_.y * 0.5f + softness_);
  const Rect box = Rect::MinMax(std::max(r.xMin(), centre.x - reach.x), std::max(r.yMin(), centre.y - reach.y),
                                std::min(r.xMax(), centre.x + reach.x), std::min(r.yMax(), centre.y + reach.y));
  // Each strip is a fan around its middle: SDL's software renderer takes two triangles that make an
  // upright rectangle for a whole-pixel rectangle and loses the last column of a fractional one.
  auto quad = [&](float x0, float y0, float x1, float y1) {
    if (x1 <= x0 || y1 <= y0) return;
    int m = add({(x0 + x1) * 0.5f, (y0 + y1) * 0.5f}, solid);
    int a = add({x0, y1}, solid), b = add({x1, y1}, solid), c = add({x1, y0}, solid), d = add({x0, y0}, solid);
    out.indices.insert(out.indices.end(), {m, a, b, m, b, c, m, c, d, m, d, a});
  };
  quad(r.xMin(), r.yMin(), box.xMin(), r.yMax());
  quad(box.xMax(), r.yMin(), r.xMax(), r.yMax());
  quad(box.xMin(), r.yMin(), box.xMax(), box.yMin());
  quad(box.xMin(), box.yMax(), box.xMax(), r.yMax());
  // Rays: evenly spread, plus one through each corner of the box so the ring follows its edges.
  std::vector<float> angles;
  angles.reserve(kSegments + 4);
  for (int i = 0; i < kSegments; ++i) angles.push_back(2.0f * std::numbers::pi_v<float> * i / kSegments);
  for (Vector2 corner : {box.min(), box.max(), Vector2(box.xMin(), box.yMax()), Vector2(box.xMax(), box.yMin())}) {
    float a = std::atan2(corner.y - centre.y, corner.x - centre.x);
    angles.push_back(a < 0 ? a + 2.0f * std::numbers::pi_v<float> : a);
  }
  std::sort(angles.begin(), angles.end());
  // A corner on one of the even rays would give a ring piece of no area.
  angles.erase(std::unique(angles.begin(), angles.end(), [](float x, float y) { return y - x < 1e-4f; }), angles.end());
  // Per ray: the hole's edge (clear), the end of the soft edge and the box's edge (both solid).
  const int first = static_cast<int>(out.vertices.size());
  for (float a : angles) {
    Vector2 d(std::cos(a), std::sin(a));
    const Vector2 edge = PointOnRectEdge(box, centre, d);
    float outer = DistanceToRectEdge(box, centre, d);
    float inner = std::min(EdgeDistance(d), outer);
    float soft = inner + softness_;
    add(inner < outer ? centre + d * inner : edge, clear);
    add(soft < outer ? centre + d * soft : edge, solid);
    add(edge, solid);
  }
  const int n = static_cast<int>(angles.size());
  for (int i = 0; i < n; ++i) {
    int p = first + i * 3, q = first + ((i + 1) % n) * 3;
    for (int ring = 0; ring < 2; ++ring) {
      int a0 = p + ring, a1 = p + ring + 1, b0 = q + ring, b1 = q + ring + 1;
      out.indices.insert(out.indices.end(), {a0, b0, b1, a0, b1, a1});
    }
  }
  return true;
}

}  // namespace engine
