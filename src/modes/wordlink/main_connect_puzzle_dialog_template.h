#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// "Dialogs/Main_Connect_Puzzle_Dialog": the answer rows above, the linked-word preview, the letter
// wheel below with the side buttons left and the hint buttons right.
class MainConnectPuzzleDialogTemplate {
 public:
  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
};
