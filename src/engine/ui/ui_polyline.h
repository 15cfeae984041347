#pragma once

#include <vector>

#include "engine/ui/graphic.h"

namespace engine {

// A line through points in the object's local space, `lineWidth` units thick, in the graphic's
// colour: one quad per segment. It takes no touches unless raycastTarget is switched on.
class UIPolyline : public Graphic {
 public:
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  UIPolyline() { SetRaycastTarget(false); }

  const std::vector<Vector2>& points() const { return points_; }
  void SetPoints(std::vector<Vector2> points) { Redraw::Assign(points_, std::move(points)); }
  float lineWidth() const { return lineWidth_; }
  void SetLineWidth(float w) { Redraw::Assign(lineWidth_, w < 0 ? 0 : w); }

 protected:
  void OnPopulateMesh(std::vector<UIVertex>& out) const override;

 private:
  std::vector<Vector2> points_;
  float lineWidth_ = 10.0f;
};

}  // namespace engine
