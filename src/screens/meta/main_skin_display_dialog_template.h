#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The template "Dialogs/Main_Skin_Display_Dialog": the live preview of a background in a frame, its
// name, "Use" and "Cancel", and the close button.
class MainSkinDisplayDialogTemplate {
 public:
  static constexpr const char* PATH = "Dialogs/Main_Skin_Display_Dialog";
  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
};
