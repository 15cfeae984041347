#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The template "Dialogs/TabNavigationLayer": the bar along the bottom edge with the hall, skin, shop and
// info tabs, each with its selected and released clips for every theme, and the bar's show and hide clips.
class TabNavigationLayerTemplate {
 public:
  static constexpr int THEME_COUNT = 4;
  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
};
