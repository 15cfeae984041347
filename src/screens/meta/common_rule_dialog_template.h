#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The template "Dialogs/Common_Rule_Dialog": a tall panel with a ribbon title and the rule text in a
// vertical scroll view.
class CommonRuleDialogTemplate {
 public:
  static constexpr const char* PATH = "Dialogs/Common_Rule_Dialog";
  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
};
