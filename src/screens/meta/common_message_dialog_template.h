#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The template "Dialogs/Common_Message_Dialog": a cream panel with a ribbon title, the body text, a
// row of confirm and cancel buttons (the shown ones centred) and a close button on the corner.
class CommonMessageDialogTemplate {
 public:
  static constexpr const char* PATH = "Dialogs/Common_Message_Dialog";
  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
};
