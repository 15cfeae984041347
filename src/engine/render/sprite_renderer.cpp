#include "engine/render/sprite_renderer.h"

#include "engine/ui/sprite.h"

namespace engine {

Rect SpriteRenderer::localBounds() const {
  if (!sprite_) return {};
  Vector2 size = sprite_->size() / sprite_->pixelsPerUnit();
  return Rect(-size.x * 0.5f, -size.y * 0.5f, size.x, size.y);
}

}  // namespace engine
