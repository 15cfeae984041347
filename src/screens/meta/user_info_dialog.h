#pragma once

#include <string>

#include "core/dialog_view_base.h"
#include "core/game_view_dialog_base.h"
#include "engine/object.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace engine

class UserInfoView : public DialogViewBase {
 public:
  engine::Ref<engine::Button> iconButton, userNameButton;
  engine::Ref<engine::Image> headIconImage;
  engine::Ref<engine::Text> nicknameText, userIdText;
  engine::Ref<engine::GameObject> iconRedPointGo, nickRedPointGo;
};

// The profile page: avatar, nickname and user id, each editable, with red points on defaults.
class UserInfoDialog : public GameViewDialogBase<UserInfoView> {
 public:
  static constexpr const char* TEMPLATE_NAME = "UserInfo_Dialog";

  // The nickname as every profile screen shows it: "Player" when blank. The stored nickname's escape
  // sequences are already decoded once by the player data, and are not decoded again.
  static std::string DisplayNickname();

  void OnSceneRouted(const GameEvent& request) override;

  void Init();
  void InitTopBar();
  void RefreshUserInfo();
  void ListenUserInfoChanged();
  void InitButtons();
  void ExitDialog();
  void OnIconButtonClick();
  void OnNameButtonClick();
  void RefreshNickname();
  void RefreshProfilePhoto();
  void RefreshUID();
  void RefreshRedPoint();
};
