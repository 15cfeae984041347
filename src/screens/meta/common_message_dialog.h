#pragma once

#include <functional>
#include <string>

#include "core/dialog_view_base.h"
#include "core/game_dialog_base.h"
#include "engine/object.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

// The view holder of "Common_Message_Dialog".
class CommonMessageView : public DialogViewBase {
 public:
  engine::Ref<engine::Text> titleText;
  engine::Ref<engine::Text> contentText;
  engine::Ref<engine::Button> closeButon;
  engine::Ref<engine::Text> confirmText;
  engine::Ref<engine::Button> confirmButton;
  engine::Ref<engine::Text> cancelText;
  engine::Ref<engine::Button> cancelButton;
};

// The general message box: a title, a body and up to three buttons, each with the caller's callback,
// run once the box has gone. Texts come translated by the caller.
//
// The box closes once: the first button (or back key) that closes it decides which callback runs,
// and every later tap is ignored, so a callback that unlinks an account can never run twice.
class CommonMessageDialog : public GameDialogBase, public IViewController {
 public:
  static constexpr const char* TEMPLATE_NAME = "Common_Message_Dialog";

  // Button bits; only the three low bits show anything, the two icon bits are reserved.
  static constexpr int CLOSE = 1;
  static constexpr int CONFIRM = 2;
  static constexpr int CANCEL = 4;
  static constexpr int FBICON = 8;
  static constexpr int APPLEICON = 16;
  static constexpr int CONFIRM_CLOSE = 3;
  static constexpr int CONFIRM_CANCEL = 6;
  static constexpr int CONFIRM_CANCEL_CLOSE = 7;

  using Action = std::function<void()>;

  void SetView(ViewBase* view) override;
  void OnSceneRouted(const GameEvent& request) override;

  void Init(const std::string& title, const std::string& content, int buttonsState, const std::string& confirm,
            Action onConfirm, const std::string& cancel, Action onCancel, Action onClose);
  void CheckShowButton(int buttonsState);

  void OnConfirmButtonClick();
  void OnCancelButtonClick();
  void OnCloseButtonClick();
  // The back key is the cancel button, shown or not.
  void OnBackKey() override;
  // Pops the box; `onComplete` runs when its close clip has played. Once the box is closing, further
  // calls do nothing (their completion is dropped).
  void CloseWithAnim(Action onComplete);

  CommonMessageView* messageView() const { return view_.Get(); }

 private:
  void Answer(const Action& callback);

  engine::Ref<CommonMessageView> view_;
  Action onConfirm;
  Action onCancel;
  Action onClose;
  bool closeRequested = false;
};
