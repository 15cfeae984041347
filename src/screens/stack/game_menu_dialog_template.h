#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// Builds "Dialogs/Game_Menu_Dialog": the mode's logo over four buttons, and a close button.
class GameMenuDialogTemplate {
 public:
  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
};

// Builds "Dialogs/Main_Stack_How_To_Play_Dialog": the Stack rules in three steps and a close button.
class MainStackHowToPlayDialogTemplate {
 public:
  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
};
