#pragma once

#include <optional>

#include "engine/math.h"
#include "engine/transform.h"
#include "engine/ui/rect_math.h"

namespace engine {

// The transform of every UI object: a rectangle anchored to its parent's rectangle. Its rect, local
// position and world corners are computed when read from the current parent, so code that sets up a
// screen sees final sizes without waiting for a frame. Create UI objects with
// GameObject::CreateWith<RectTransform>(name, parent).
//
// Changing the size or anchors marks the layout groups around it for the next layout phase.
class RectTransform : public Transform {
 public:
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  RectTransform() = default;

  // ---- anchoring --------------------------------------------------------------------------
  Vector2 anchorMin() const { return a_.anchorMin; }
  void SetAnchorMin(Vector2 v);
  Vector2 anchorMax() const { return a_.anchorMax; }
  void SetAnchorMax(Vector2 v);
  // Both anchors at once.
  void SetAnchors(Vector2 min, Vector2 max);
  Vector2 anchoredPosition() const { return a_.anchoredPosition; }
  void SetAnchoredPosition(Vector2 v);
  Vector3 anchoredPosition3D() const { return {a_.anchoredPosition.x, a_.anchoredPosition.y, z_}; }
  void SetAnchoredPosition3D(Vector3 v);
  Vector2 sizeDelta() const { return a_.sizeDelta; }
  void SetSizeDelta(Vector2 v);
  Vector2 pivot() const { return a_.pivot; }
  void SetPivot(Vector2 v);
  Vector2 offsetMin() const { return OffsetMin(a_); }
  void SetOffsetMin(Vector2 v);
  Vector2 offsetMax() const { return OffsetMax(a_); }
  void SetOffsetMax(Vector2 v);
  void SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size);
  void SetSizeWithCurrentAnchors(RectAxis axis, float size);
  const RectAnchoring& anchoring() const { return a_; }

  // ---- computed on read -------------------------------------------------------------------
  // In its own space (origin at the pivot).
  Rect rect() const;
  // The parent's rect (zero without a rect-transform parent).
  Rect parentRect() const;
  // Bottom-left, top-left, top-right, bottom-right.
  void GetLocalCorners(Vector3 corners[4]) const;
  void GetWorldCorners(Vector3 corners[4]) const;
  // The axis-aligned bounds of the world corners.
  Rect worldRect() const;

  Vector3 localPosition() const override;
  void SetLocalPosition(Vector3 p) override;
  RectTransform* asRectTransform() override { return this; }

  // A root canvas drives its rectangle: the screen's size in canvas units, centred on the world origin.
  void SetDrivenSize(std::optional<Vector2> size);
  bool driven() const { return drivenSize_.has_value(); }

 protected:
  void OnParentChanged() override;

 private:
  void Changed();
  // Applies `change` to a copy of the anchoring; commits and marks only when the copy differs.
  template <class F>
  void Modify(F&& change);

  RectAnchoring a_;
  float z_ = 0.0f;
  std::optional<Vector2> drivenSize_;
};

// Screen points (pixels, origin bottom-left) against rectangles.
// The point on the plane of `rt` under the screen point, in rt's local space; false when the
// rectangle is seen edge-on.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rt, Vector2 screenPoint, Vector2* localPoint);
bool RectangleContainsScreenPoint(const RectTransform& rt, Vector2 screenPoint);
Vector2 WorldToScreenPoint(Vector3 world);
Vector3 ScreenToWorldPoint(Vector2 screenPoint);

}  // namespace engine
