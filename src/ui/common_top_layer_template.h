#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The template "Dialogs/Common_Top_Layer": the bar across the top of the screen with the row of button
// slots (back, settings, help, map) on the left, the energy and coin displays on the right, and the bar's
// show and hide clips.
class CommonTopLayerTemplate {
 public:
  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
};
