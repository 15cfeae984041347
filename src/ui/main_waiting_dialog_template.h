#pragma once

#include "ui/ui_dialogs.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The template "Dialogs/Main_Waiting_Dialog": a dimmed full-screen blocker, the spinner, the message
// line and the close button in the top-right corner.
class MainWaitingDialogTemplate {
 public:
  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
};
