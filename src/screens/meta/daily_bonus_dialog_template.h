#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The template "Dialogs/Daily_Bonus_Dialog": three gift boxes to choose from, then the opened box
// with its coins, the prize and the collect button; a rule button on the panel's corner.
class DailyBonusDialogTemplate {
 public:
  static constexpr const char* PATH = "Dialogs/Daily_Bonus_Dialog";
  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
};
