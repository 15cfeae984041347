#pragma once

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

// The template "Dialogs/UserInfo_Dialog": the avatar and the nickname, each a button, the user id and their red points.
class UserInfoDialogTemplate {
 public:
  static constexpr const char* PATH = "Dialogs/UserInfo_Dialog";

  static void Register();
  static engine::GameObject* Build(engine::Transform* parent);
};
