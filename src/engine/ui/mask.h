#pragma once

#include "engine/component.h"
#include "engine/render/redraw.h"
#include "engine/math.h"
#include "engine/ui/raycast_filter.h"

namespace engine {

class RectTransform;

// Clips everything below it to its rectangle, for drawing and for touches: a touch outside the
// rectangle does not reach the graphics inside.
class RectMask2D : public Component, public ICanvasRaycastFilter {
 public:
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  static constexpr std::uint32_t kKind = ComponentKind::RectMask;
  std::uint32_t kinds() const override { return kKind; }

  // The world-space rectangle its children are clipped to.
  Rect ClipRect() const;
  bool IsRaycastLocationValid(Vector2 screenPoint) const override;
  RectTransform* rectTransform() const;
  void OnEnable() override { Redraw::ListChanged(); }
  void OnDisable() override { Redraw::ListChanged(); }
};

// A mask shaped by the graphic on its object. Our masks clip to the rectangle; the graphic itself
// draws only when `showMaskGraphic` is set.
class Mask : public RectMask2D {
 public:
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  bool showMaskGraphic() const { return showMaskGraphic_; }
  void SetShowMaskGraphic(bool v) { Redraw::Assign(showMaskGraphic_, v); }

 private:
  bool showMaskGraphic_ = true;
};

}  // namespace engine
