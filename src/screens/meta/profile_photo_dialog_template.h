#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The template "Dialogs/ProfilePhoto_Dialog" and its cell "Prefabs/ProfilePhotoCell" (masked picture, social mark, selection mark).
class ProfilePhotoDialogTemplate {
 public:
  static constexpr const char* PATH = "Dialogs/ProfilePhoto_Dialog";
  static constexpr const char* CELL_PATH = "Prefabs/ProfilePhotoCell";

  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
  static engine::GameObject* BuildCell(engine::Transform* parent);
};
