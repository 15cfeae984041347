#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The template "Dialogs/Main_Loading_Dialog": background, title, the progress group (bar, percentage)
// and the closing clip "loading-end" that fades the progress group and lifts the title.
class MainLoadingDialogTemplate {
 public:
  static constexpr const char* PATH = "Dialogs/Main_Loading_Dialog";
  static constexpr const char* END_CLIP = "loading-end";
  static constexpr float END_CLIP_LENGTH = 0.5f;

  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
};
