#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// "Dialogs/Guide_Layer": the darkening mask with its hole, the lifted-objects backdrop, the touch
// area, the message box, the pointing hand and the continue button, all under one root.
class GuideLayerTemplate {
 public:
  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);

  static constexpr float MASK_ALPHA = 0.72f;
};
