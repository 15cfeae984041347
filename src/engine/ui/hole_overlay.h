#pragma once

#include "engine/ui/graphic.h"
#include "engine/ui/raycast_filter.h"

namespace engine {

// A layer of its colour over its whole rectangle with one hole cut out (a tutorial's dark layer
// showing the button to press). The hole is a rectangle, a rounded rectangle, a circle (the largest
// one its size holds) or an ellipse, centred at `holeCenter` in the layer's local units, and its
// edge fades over `softness` units from clear inside to the layer's colour outside. Touches inside
// the hole go through to what lies below; the rest of the layer takes them. A hole centre outside
// the layer is drawn at the nearest point of its edge.
class HoleOverlay : public Graphic, public ICanvasRaycastFilter {
 public:
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  enum class Shape { None, Rectangle, RoundedRectangle, Circle, Ellipse };

  void SetHole(Shape shape, Vector2 center, Vector2 size, float cornerRadius = 0.0f);
  void ClearHole() { SetHole(Shape::None, {}, {}); }
  Shape shape() const { return shape_; }
  Vector2 holeCenter() const { return center_; }
  Vector2 holeSize() const { return size_; }
  float softness() const { return softness_; }
  void SetSoftness(float units);

  // Whether a local point lies inside the hole.
  bool InHole(Vector2 local) const;
  bool IsRaycastLocationValid(Vector2 screenPoint) const override;
  bool PopulateTriangles(UITriangles& out) const override;

  static constexpr int kSegments = 72;

 private:
  // Distance from the centre to the hole's edge along the unit direction d.
  float EdgeDistance(Vector2 d) const;

  Shape shape_ = Shape::None;
  Vector2 center_;
  Vector2 size_;
  float cornerRadius_ = 0.0f;
  float softness_ = 0.0f;
};

}  // namespace engine
