#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// Builds "Dialogs/Main_Dialog": the logo, the level button with its energy badge and paid mark, and
// the cash button.
class MainDialogTemplate {
 public:
  static constexpr const char* LOGO_IDLE_CLIP = "anim_logo_idle";
  static constexpr const char* CASH_IDLE_CLIP = "anim_cash_idle";

  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
};
