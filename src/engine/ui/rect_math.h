#pragma once

#include "engine/math.h"

namespace engine {

// The arithmetic of anchored rectangles, free of any scene object, so RectTransform, the layout
// groups and the tests share one definition. Positions are in the parent's local space (origin at
// the parent's pivot); a child's rect is in its own space (origin at its pivot).

struct RectAnchoring {
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100.0f, 100.0f};
  Vector2 pivot{0.5f, 0.5f};
  bool operator==(const RectAnchoring&) const = default;
};

enum class RectEdge { Left, Right, Top, Bottom };
enum class RectAxis { Horizontal, Vertical };

// The child's size inside a parent rect.
Vector2 AnchoredSize(const RectAnchoring& a, const Rect& parentRect);
// The child's rect in its own space.
Rect AnchoredRect(const RectAnchoring& a, const Rect& parentRect);
// Where the child's pivot lies in the parent's space.
Vector2 AnchoredPivotPosition(const RectAnchoring& a, const Rect& parentRect);
// The anchored position that puts the pivot at `localPosition` (inverse of the above).
Vector2 AnchoredPositionFor(const RectAnchoring& a, const Rect& parentRect, Vector2 localPosition);

// Offsets: the rect's lower-left and upper-right corners relative to the anchors.
Vector2 OffsetMin(const RectAnchoring& a);
Vector2 OffsetMax(const RectAnchoring& a);
void SetOffsetMin(RectAnchoring& a, Vector2 value);
void SetOffsetMax(RectAnchoring& a, Vector2 value);

// Anchors the rect to one parent edge, `inset` units inside it, `size` units along the axis.
void SetInsetAndSizeFromParentEdge(RectAnchoring& a, RectEdge edge, float inset, float size);
// Gives the rect `size` units along an axis, keeping its anchors.
void SetSizeWithCurrentAnchors(RectAnchoring& a, RectAxis axis, float size, const Rect& parentRect);

}  // namespace engine
