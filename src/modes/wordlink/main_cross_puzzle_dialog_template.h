#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// "Dialogs/Main_Cross_Puzzle_Dialog": the grid above, the linked-word preview, the letter wheel
// below with the side buttons left and the hint buttons right.
class MainCrossPuzzleDialogTemplate {
 public:
  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
};
