#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The template "Dialogs/Main_Setting_Dialog": a panel with the four switches, the voice choice, the
// link buttons, the hidden social and restore buttons and the version line.
class MainSettingDialogTemplate {
 public:
  static constexpr const char* PATH = "Dialogs/Main_Setting_Dialog";

  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
};
