#pragma once

#include <memory>

#include "engine/ui/graphic.h"
#include "engine/ui/raycast_filter.h"
#include "engine/ui/sprite.h"

namespace engine {

// A sprite (or a plain colour without one) drawn in the rectangle: simple, nine-sliced, tiled or
// filled. A touch counts only where the sprite's alpha reaches `alphaHitTestMinimumThreshold`
// (0: everywhere in the rectangle, transparent or not).
class Image : public Graphic, public ICanvasRaycastFilter {
 public:
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  enum class Type { Simple, Sliced, Tiled, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };
  // fillOrigin values per method.
  enum class OriginHorizontal { Left, Right };
  enum class OriginVertical { Bottom, Top };
  enum class Origin90 { BottomLeft, TopLeft, TopRight, BottomRight };
  enum class Origin180 { Bottom, Left, Top, Right };
  enum class Origin360 { Bottom, Right, Top, Left };

  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> sprite);
  Type type() const { return type_; }
  void SetType(Type t) { Redraw::Assign(type_, t); }
  FillMethod fillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod m) { Redraw::Assign(fillMethod_, m); }
  float fillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount);
  int fillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int origin) { Redraw::Assign(fillOrigin_, origin); }
  bool fillClockwise() const { return fillClockwise_; }
  void SetFillClockwise(bool v) { Redraw::Assign(fillClockwise_, v); }
  bool fillCenter() const { return fillCenter_; }
  void SetFillCenter(bool v) { Redraw::Assign(fillCenter_, v); }
  bool preserveAspect() const { return preserveAspect_; }
  void SetPreserveAspect(bool v) { Redraw::Assign(preserveAspect_, v); }
  float alphaHitTestMinimumThreshold() const { return alphaThreshold_; }
  void SetAlphaHitTestMinimumThreshold(float t) { alphaThreshold_ = t; }

  // Sizes the rectangle to the sprite's pixels (canvas units at 100 pixels per unit per sprite ppu).
  void SetNativeSize();
  float preferredWidth() const override;
  float preferredHeight() const override;

  bool IsRaycastLocationValid(Vector2 screenPoint) const override;
  // The part of the rectangle the sprite covers (smaller than the rect with preserveAspect).
  Rect DrawingRect() const;

 protected:
  void OnPopulateMesh(std::vector<UIVertex>& out) const override;

 private:
  void AddSliced(std::vector<UIVertex>& out, const Rect& r) const;
  void AddFilled(std::vector<UIVertex>& out, const Rect& r) const;

  std::shared_ptr<Sprite> sprite_;
  Type type_ = Type::Simple;
  FillMethod fillMethod_ = FillMethod::Radial360;
  float fillAmount_ = 1.0f;
  int fillOrigin_ = 0;
  bool fillClockwise_ = true;
  bool fillCenter_ = true;
  bool preserveAspect_ = false;
  float alphaThreshold_ = 0.0f;
};

}  // namespace engine
