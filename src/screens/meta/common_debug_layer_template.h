#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The floating layer "Dialogs/Common_Debug_Layer" (toggle, panel with the information lines, the
// frame rate and the command column) and its command button "Prefabs/DebugCommandButton".
class CommonDebugLayerTemplate {
 public:
  static constexpr const char* BUTTON_PATH = "Prefabs/DebugCommandButton";

  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
  static engine::GameObject* BuildButton(engine::Transform* parent);
};
