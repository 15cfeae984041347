#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The template "Dialogs/Common_Prompt_Layer": the toast strip at the top edge, the task-complete card, the
// coin-amount tip beside the coin display, the hint receiver with its clips, and the parent of the flights.
class CommonPromptLayerTemplate {
 public:
  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
};
