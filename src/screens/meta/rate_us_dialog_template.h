#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The template "Dialogs/Rate_Us_Dialog": five stars over the question, "Rate" and "Later".
class RateUsDialogTemplate {
 public:
  static constexpr const char* PATH = "Dialogs/Rate_Us_Dialog";
  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
};
