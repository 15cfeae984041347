#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// Builds "Dialogs/Game_Hall_Dialog": a heading over a list of four mode cards (Cross, Connect,
// Spell, Stack), each with its picture, name, level pill and lock.
class GameHallDialogTemplate {
 public:
  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
};
