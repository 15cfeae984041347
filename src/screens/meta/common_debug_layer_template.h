#pragma once

#include "engine/math.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The floating layer "Dialogs/Common_Debug_Layer": toggle, panel with the information lines, the
// frame rate and the command column with its hidden command button.
class CommonDebugLayerTemplate {
 public:
  // The toggle's size and its place from the bottom-left corner, in canvas units.
  static constexpr engine::Vector2 TOGGLE_SIZE{32, 170};
  static constexpr engine::Vector2 TOGGLE_POSITION{0, 24};

  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
  static engine::GameObject* BuildButton(engine::Transform* parent);
};
