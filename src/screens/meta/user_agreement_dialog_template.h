#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The template "Dialogs/User_Agreement_Dialog": the terms message, the two policy links and
// "Accept" / "Decline".
class UserAgreementDialogTemplate {
 public:
  static constexpr const char* PATH = "Dialogs/User_Agreement_Dialog";
  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
};
