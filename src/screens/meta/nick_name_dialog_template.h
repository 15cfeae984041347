#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The template "Dialogs/NickName_Dialog": the nickname field with its confirm and close buttons.
class NickNameDialogTemplate {
 public:
  static constexpr const char* PATH = "Dialogs/NickName_Dialog";

  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
};
