/*
 * Keeps a UI object's anchoring and derives its rect, local position and corners from the parent
 * chain on each read, so no derived value can go stale. Edits to size, anchors or pivot go through
 * Modify and end in Changed, which asks for a redraw and a layout pass; plain moves ask for a
 * redraw only. A driven size overrides the anchoring for both rect and local position. The free
 * functions at the end test screen points in the rectangle's local space.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/screen.h"

namespace engine {

template <class F>
void RectTransform::Modify(F&& change) {
  RectAnchoring next = a_;
  change(next);
  // Lists and layouts write their children's rects every frame: an unchanged rect must not cost a
  // redraw or a layout pass.
  if (next == a_) return;
  a_ = next;
  Changed();
}

void RectTransform::SetAnchorMin(Vector2 v) {
  Modify([&](RectAnchoring& a) { a.anchorMin = v; });
}
void RectTransform::SetAnchorMax(Vector2 v) {
  Modify([&](RectAnchoring& a) { a.anchorMax = v; });
}
void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
  Modify([&](RectAnchoring& a) {
    a.anchorMin = min;
    a.anchorMax = max;
  });
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
  // Moving does not alter the rect's size, so this bypasses Modify and spares the layout pass.
  if (v != a_.anchoredPosition) Redraw::Request();
  a_.anchoredPosition = v;
}
void RectTransform::SetAnchoredPosition3D(Vector3 v) {
  if (v.xy() != a_.anchoredPosition || v.z != z_) Redraw::Request();
  a_.anchoredPosition = v.xy();
  z_ = v.z;
}
void RectTransform::SetSizeDelta(Vector2 v) {
  Modify([&](RectAnchoring& a) { a.sizeDelta = v; });
}
void RectTransform::SetPivot(Vector2 v) {
  Modify([&](RectAnchoring& a) { a.pivot = v; });
}
void RectTransform::SetOffsetMin(Vector2 v) {
  Modify([&](RectAnchoring& a) { engine::SetOffsetMin(a, v); });
}
void RectTransform::SetOffsetMax(Vector2 v) {
  Modify([&](RectAnchoring& a) { engine::SetOffsetMax(a, v); });
}
void RectTransform::SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
  Modify([&](RectAnchoring& a) { engine::SetInsetAndSizeFromParentEdge(a, edge, inset, size); });
}
void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
  const Rect parent = parentRect();
  Modify([&](RectAnchoring& a) { engine::SetSizeWithCurrentAnchors(a, axis, size, parent); });
}

Rect RectTransform::parentRect() const {
  // This recurses upwards through rect() until it meets a driven rect or a parent that is no
  // RectTransform. There the parent size is zero, so a child's size is just its sizeDelta.
  if (auto* p = dynamic_cast<const RectTransform*>(parent())) return p->rect();
  return Rect();
}

Rect RectTransform::rect() const {
  if (drivenSize_) {
    // The anchors and sizeDelta are ignored here, but the pivot still decides where the origin
    // lies within the rect.
    return Rect(-a_.pivot.x * drivenSize_->x, -a_.pivot.y * drivenSize_->y, drivenSize_->x, drivenSize_->y);
  }
  return AnchoredRect(a_, parentRect());
}

void RectTransform::GetLocalCorners(Vector3 c[4]) const {
  Rect r = rect();
  c[0] = Vector3(r.xMin(), r.yMin(), 0);
  c[1] = Vector3(r.xMin(), r.yMax(), 0);
  c[2] = Vector3(r.xMax(), r.yMax(), 0);
  c[3] = Vector3(r.xMax(), r.yMin(), 0);
}

void RectTransform::GetWorldCorners(Vector3 c[4]) const {
  GetLocalCorners(c);
  Affine m = LocalToWorld();
  for (int i = 0; i < 4; ++i) c[i] = m.Point(c[i]);
}

Rect RectTransform::worldRect() const {
  Vector3 c[4];
  GetWorldCorners(c);
  // Rotation or a negative scale can make any corner the extreme one, so all four are compared. A
  // 100-unit square turned by 45 degrees has bounds about 141 wide.
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (int i = 1; i < 4; ++i) {
    x0 = std::min(x0, c[i].x);
    x1 = std::max(x1, c[i].x);
    y0 = std::min(y0, c[i].y);
    y1 = std::max(y1, c[i].y);
  }
  return Rect::MinMax(x0, y0, x1, y1);
}

Vector3 RectTransform::localPosition() const {
  if (drivenSize_) return Vector3(0, 0, 0);
  Vector2 p = AnchoredPivotPosition(a_, parentRect());
  return {p.x, p.y, z_};
}

void RectTransform::SetLocalPosition(Vector3 p) {
  // A driven rect stays at the origin, so a written position is dropped rather than stored for
  // later.
  if (drivenSize_) return;
  Vector2 at = AnchoredPositionFor(a_, parentRect(), p.xy());
  SetAnchoredPosition3D(Vector3(at.x, at.y, p.z));
}

void RectTransform::SetDrivenSize(std::optional<Vector2> size) {
  if (size == drivenSize_) return;
  drivenSize_ = size;
  Changed();
}

void RectTransform::OnParentChanged() { Changed(); }

void RectTransform::Changed() {
  Redraw::Request();
  // A transform not yet attached to an object has no layout to mark.
  if (gameObject()) LayoutRebuilder::MarkLayoutForRebuild(this);
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rt, Vector2 screenPoint, Vector2* localPoint) {
  Affine m = rt.LocalToWorld();
  // A near-zero determinant means the rectangle is flattened to a line, by zero scale or by being
  // turned edge-on, and the matrix cannot be inverted. The output point is then left untouched.
  float det = m.m00 * m.m11 - m.m01 * m.m10;
  if (std::fabs(det) < 1e-9f) return false;
  Vector2 world = Screen::ScreenToWorld(screenPoint);
  Vector3 local = m.Inverse().Point(Vector3(world.x, world.y, 0));
  if (localPoint) *localPoint = local.xy();
  return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rt, Vector2 screenPoint) {
  Vector2 local;
  if (!ScreenPointToLocalPointInRectangle(rt, screenPoint, &local)) return false;
  Rect r = rt.rect();
  // Edges count as inside. Testing in local space keeps a rotated rectangle exact, where
  // worldRect() would also accept the empty corners of its bounds.
  return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

Vector2 WorldToScreenPoint(Vector3 world) { return Screen::WorldToScreen(world.xy()); }

Vector3 ScreenToWorldPoint(Vector2 screenPoint) { return Vector3(Screen::ScreenToWorld(screenPoint)); }

}  // namespace engine
