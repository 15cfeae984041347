#include "engine/render/sprite_renderer.h"

#include "engine/ui/sprite.h"

namespace engine {

// Its colour tweens through the engine's built-in colour bindings.
SpriteRenderer::SpriteRenderer() = default;

Rect SpriteRenderer::localBounds() const {
  if (!sprite_) return {};
  Vector2 size = sprite_->size() / sprite_->pixelsPerUnit();
  return Rect(-size.x * 0.5f, -size.y * 0.5f, size.x, size.y);
}

}  // namespace engine
