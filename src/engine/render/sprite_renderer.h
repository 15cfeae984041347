#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/render/redraw.h"

namespace engine {

class Sprite;

// A sprite drawn in the world by cameras, centred on its object, its size the sprite's pixels over
// its pixels per unit, scaled and rotated with the transform. Lower sorting orders draw first; ties
// keep hierarchy order.
//
// Its colour is known to the colour bindings, so colour tweens and clip colour tracks drive it.
class SpriteRenderer : public Component {
 public:
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  SpriteRenderer();

  const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
  void SetSprite(std::shared_ptr<Sprite> sprite) { Redraw::Assign(sprite_, std::move(sprite)); }
  Color color() const { return color_; }
  void SetColor(Color c) { Redraw::Assign(color_, c); }
  bool flipX() const { return flipX_; }
  void SetFlipX(bool v) { Redraw::Assign(flipX_, v); }
  bool flipY() const { return flipY_; }
  void SetFlipY(bool v) { Redraw::Assign(flipY_, v); }
  int sortingOrder() const { return sortingOrder_; }
  void SetSortingOrder(int order) { Redraw::Assign(sortingOrder_, order); }

  // The local rectangle it covers (zero without a sprite).
  Rect localBounds() const;
  void OnEnable() override { Redraw::Request(); }
  void OnDisable() override { Redraw::Request(); }

 private:
  std::shared_ptr<Sprite> sprite_;
  Color color_ = Color::White();
  bool flipX_ = false;
  bool flipY_ = false;
  int sortingOrder_ = 0;
};

}  // namespace engine
