#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The template "Dialogs/ProfilePhoto_Dialog" with its hidden cell in the grid (masked picture, social
// mark, selection mark).
class ProfilePhotoDialogTemplate {
 public:
  static constexpr const char* PATH = "Dialogs/ProfilePhoto_Dialog";

  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
  static engine::GameObject* BuildCell(engine::Transform* parent);
};
