#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// "Dialogs/Main_Stack_Puzzle_Dialog" built in code: the sentence, the answer area, the desk, the
// preview, the side buttons, the three hint buttons and the fly layer, on the 1080 x 1920 canvas.
class MainStackPuzzleDialogTemplate {
 public:
  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
};
