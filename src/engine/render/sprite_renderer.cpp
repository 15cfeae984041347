#include "engine/render/sprite_renderer.h"

#include "engine/tween/color_bindings.h"
#include "engine/ui/sprite.h"

namespace engine {

SpriteRenderer::SpriteRenderer() {
  static const bool registered = [] {
    ColorBindings::Register<SpriteRenderer>([](const SpriteRenderer& r) { return r.color(); },
                                            [](SpriteRenderer& r, Color c) { r.SetColor(c); });
    return true;
  }();
  (void)registered;
}

Rect SpriteRenderer::localBounds() const {
  if (!sprite_) return {};
  Vector2 size = sprite_->size() / sprite_->pixelsPerUnit();
  return Rect(-size.x * 0.5f, -size.y * 0.5f, size.x, size.y);
}

}  // namespace engine
