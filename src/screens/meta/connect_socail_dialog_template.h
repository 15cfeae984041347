#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The template "Dialogs/Connect_Socail_Dialog": the link title, what linking keeps (with the
// Facebook-only line) and the continue button.
class ConnectSocailDialogTemplate {
 public:
  static constexpr const char* PATH = "Dialogs/Connect_Socail_Dialog";
  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
};
