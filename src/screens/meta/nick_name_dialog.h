/*
 * Splits the nickname popup into a view that holds its widgets and a dialog that checks and stores
 * what was typed.
 */
#pragma once

#include <string>

#include "core/dialog_view_base.h"
#include "core/game_dialog_base.h"
#include "engine/object.h"

namespace engine {
class Button;
class InputField;
}  // namespace engine

class NickNameView : public DialogViewBase {
 public:
  engine::Ref<engine::InputField> inputField;
  engine::Ref<engine::Button> closeButton, confirmButton;
};

// The nickname editor: a checked name is stored on confirm.
class NickNameDialog : public GameDialogBase, public IViewController {
 public:
  static constexpr const char* TEMPLATE_NAME = "NickName_Dialog";

  void SetView(ViewBase* view) override;
  NickNameView* View() const { return view_.Get(); }
  void OnSceneRouted(const GameEvent& request) override;

  void Init();
  void InitTopBar();
  void CheckNickName(const std::string& nickName);
  void OnConfirmButtonClick();
  void OnBackButtonClick();
  void PlayExitAnim();

  // Result of the latest CheckNickName. It starts false, so confirming an untouched field stores
  // nothing and leaves the dialog open.
  bool nickNameChecked = false;

 private:
  // Empty until SetView is given a NickNameView.
  engine::Ref<NickNameView> view_;
};
