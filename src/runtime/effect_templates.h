#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The effect templates under "Prefabs/Effects/": the eight encouragement words ("Encourage/Good" to
// "Encourage/Incredible") and the combo element ("ComboElementFlyEffect").
class EffectTemplates {
 public:
  static void Register();
  static engine::GameObject* BuildComboElement(engine::Transform* parent);

  static constexpr float ENCOURAGE_LENGTH = 1.2f;
};
