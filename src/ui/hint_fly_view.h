#pragma once

#include <memory>

#include "core/component_base.h"
#include "engine/object.h"

namespace engine {
class GameObject;
class Image;
class Sprite;
}  // namespace engine

// On each pooled flying hint: its glow and its face. Each hint kind has its own template, so the sprite
// handed to Reset is not used.
class HintFlyView : public ComponentBase {
 public:
  engine::Ref<engine::GameObject> effectGo;
  engine::Ref<engine::Image> bgImg;

  void Reset(const std::shared_ptr<engine::Sprite>& sprite);
  void PlayAppearAnim();
};
