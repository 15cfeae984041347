#pragma once

#include <functional>

#include "core/dialog_view_base.h"
#include "core/game_view_dialog_base.h"
#include "engine/object.h"

namespace engine {
class Button;
}

class UserAgreementView : public DialogViewBase {
 public:
  engine::Ref<engine::Button> acceptButton;
  engine::Ref<engine::Button> rejectButton;
  engine::Ref<engine::Button> privacyPolicyButton;
  engine::Ref<engine::Button> termOfServiceButton;
};

// The terms prompt: accepting records the player's agreement and runs `onConfirm` once the prompt
// has gone (once, however often accept is pressed); rejecting only says why the game needs it. The
// two links open the policy pages in the browser.
class UserAgreementDialog : public GameViewDialogBase<UserAgreementView> {
 public:
  static constexpr const char* TEMPLATE_NAME = "User_Agreement_Dialog";

  void OnSceneRouted(const GameEvent& request) override;

  void Init(std::function<void()> onConfirm);
  void OnAcceptButtonClick();
  void OnRejectButtonClick();
  void OnPrivacyPolicyButtonClick();
  void OnTermOfServiceButtonClick();

 private:
  std::function<void()> onConfirm;
  bool accepted = false;
};
