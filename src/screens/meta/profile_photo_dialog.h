#pragma once

#include <string>
#include <vector>

#include "core/dialog_view_base.h"
#include "core/game_dialog_base.h"
#include "engine/object.h"

namespace engine {
class Button;
class GameObject;
class RectTransform;
}  // namespace engine

class ProfilePhotoView : public DialogViewBase {
 public:
  engine::Ref<engine::Button> confirmButton, closeButton;
  engine::Ref<engine::RectTransform> PhotosRoot;
  // The hidden cell in the grid: each avatar's cell is a copy of it.
  engine::Ref<engine::GameObject> photoTemp;
};

// The avatar picker: the table's avatars (and the social picture while logged in with it).
class ProfilePhotoDialog : public GameDialogBase, public IViewController {
 public:
  static constexpr const char* TEMPLATE_NAME = "ProfilePhoto_Dialog";
  static constexpr int MASK_INDEX = 0;
  static constexpr int FB_LOGO_INDEX = 1;
  static constexpr int SELECTED_INDEX = 2;
  static constexpr const char* FACEBOOK_CELL = "facebook";

  void SetView(ViewBase* view) override;
  ProfilePhotoView* View() const { return view_.Get(); }
  void OnSceneRouted(const GameEvent& request) override;

  void Init();
  void InitTopBar();
  void OnPhotoSelect(int id);
  void OnConfirmButtonClick();
  void OnBackButtonClick();
  void PlayExitAnim();

  std::vector<engine::Ref<engine::GameObject>> Photos;
  engine::Ref<engine::GameObject> currentSelect;

 private:
  engine::GameObject* MakeCell(const std::string& name, int index);
  engine::Ref<ProfilePhotoView> view_;
};
