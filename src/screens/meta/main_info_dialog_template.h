#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The template "Dialogs/Main_Info_Dialog": the profile header, the remove-ads entry and the cash panel.
class MainInfoDialogTemplate {
 public:
  static constexpr const char* PATH = "Dialogs/Main_Info_Dialog";

  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
};
