/*
 * Converts between the anchored description of a rectangle and its concrete size, pivot position
 * and corners. Each reader derives its result from the anchoring and, where needed, the parent's
 * rect; each setter solves those formulas backwards and writes the anchoring in place.
 */
#include "engine/ui/rect_math.h"

namespace engine {

namespace {
float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
}  // namespace

Vector2 AnchoredSize(const RectAnchoring& a, const Rect& parentRect) {
  // With anchors 0 to 1 in a 200-wide parent, a sizeDelta of -20 gives 180.
  return Vector2::Scale(a.anchorMax - a.anchorMin, parentRect.size()) + a.sizeDelta;
}

Rect AnchoredRect(const RectAnchoring& a, const Rect& parentRect) {
  Vector2 size = AnchoredSize(a, parentRect);
  return Rect(-a.pivot.x * size.x, -a.pivot.y * size.y, size.x, size.y);
}

Vector2 AnchoredPivotPosition(const RectAnchoring& a, const Rect& parentRect) {
  Vector2 reference{a.anchorMin.x + (a.anchorMax.x - a.anchorMin.x) * a.pivot.x,
                    a.anchorMin.y + (a.anchorMax.y - a.anchorMin.y) * a.pivot.y};
  return parentRect.min() + Vector2::Scale(reference, parentRect.size()) + a.anchoredPosition;
}

Vector2 AnchoredPositionFor(const RectAnchoring& a, const Rect& parentRect, Vector2 localPosition) {
  // With the anchored position zeroed, the pivot lands on its anchor reference point, so the
  // difference is the position to store.
  RectAnchoring zero = a;
  zero.anchoredPosition = Vector2();
  return localPosition - AnchoredPivotPosition(zero, parentRect);
}

Vector2 OffsetMin(const RectAnchoring& a) { return a.anchoredPosition - Vector2::Scale(a.sizeDelta, a.pivot); }

Vector2 OffsetMax(const RectAnchoring& a) {
  return a.anchoredPosition + Vector2::Scale(a.sizeDelta, Vector2::One() - a.pivot);
}

void SetOffsetMin(RectAnchoring& a, Vector2 value) {
  Vector2 offset = value - OffsetMin(a);
  // The opposite corner must stay put. With pivot 0.5 and an offset of 10, a sizeDelta of 100
  // becomes 90 and the position gains 5, so OffsetMax is still 5 + 45 = 50.
  a.sizeDelta -= offset;
  a.anchoredPosition += Vector2::Scale(offset, Vector2::One() - a.pivot);
}

void SetOffsetMax(RectAnchoring& a, Vector2 value) {
  Vector2 offset = value - OffsetMax(a);
  a.sizeDelta += offset;
  a.anchoredPosition += Vector2::Scale(offset, a.pivot);
}

void SetInsetAndSizeFromParentEdge(RectAnchoring& a, RectEdge edge, float inset, float size) {
  int axis = (edge == RectEdge::Top || edge == RectEdge::Bottom) ? 1 : 0;
  bool end = edge == RectEdge::Top || edge == RectEdge::Right;
  float anchor = end ? 1.0f : 0.0f;
  At(a.anchorMin, axis) = anchor;
  At(a.anchorMax, axis) = anchor;
  At(a.sizeDelta, axis) = size;
  float pivot = axis == 0 ? a.pivot.x : a.pivot.y;
  // Top edge, inset 10, size 40, pivot 0.5: the position is -10 - 20 = -30, which leaves the
  // rect's top at -10.
  At(a.anchoredPosition, axis) = end ? -inset - size * (1.0f - pivot) : inset + size * pivot;
}

void SetSizeWithCurrentAnchors(RectAnchoring& a, RectAxis axis, float size, const Rect& parentRect) {
  int i = axis == RectAxis::Horizontal ? 0 : 1;
  Vector2 parentSize = parentRect.size();
  float span = i == 0 ? (a.anchorMax.x - a.anchorMin.x) * parentSize.x : (a.anchorMax.y - a.anchorMin.y) * parentSize.y;
  At(a.sizeDelta, i) = size - span;
}

}  // namespace engine
