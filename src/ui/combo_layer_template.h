#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// "Dialogs/Combo_Layer": the combo widget (pill, flower icon, point total) at the top left, its
// drawer that slides out to the right, and the root the combo elements fly in.
class ComboLayerTemplate {
 public:
  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);

  static constexpr float CLIP_LENGTH = 0.25f;
  static constexpr float DRAWER_OUT_X = 300.0f;
};
