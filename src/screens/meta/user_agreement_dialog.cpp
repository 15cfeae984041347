/*
 * Opening goes from the routed scene event to Init, which keeps the caller's callback and wires
 * whichever buttons the view has. Accept stores the agreement and hands the callback to the dialog
 * pop; reject and the two link handlers leave the prompt open. An accepted or closing prompt
 * ignores further accept and reject presses.
 */
#include "screens/meta/user_agreement_dialog.h"

#include "core/game_event_component.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "data/localization_manager.h"
#include "data/project_config.h"
#include "engine/ui/button.h"
#include "runtime/game_runtime.h"
#include "ui/common_top_layer.h"

void UserAgreementDialog::OnSceneRouted(const GameEvent& request) {
  if (const auto* open = dynamic_cast<const SceneEvents::OpenUserAgreementDialog*>(&request)) Init(open->onConfirm);
}

void UserAgreementDialog::Init(std::function<void()> confirm) {
  // Taken before the view check, so the hold is in place even when there is no view to wire.
  TopBarHold::Push(this, TopFlags::NONE);
  onConfirm = std::move(confirm);
  UserAgreementView* v = View();
  if (!v) return;
  if (v->acceptButton) v->acceptButton->onClick().AddListener(this, [this] { OnAcceptButtonClick(); });
  if (v->rejectButton) v->rejectButton->onClick().AddListener(this, [this] { OnRejectButtonClick(); });
  if (v->privacyPolicyButton) {
    v->privacyPolicyButton->onClick().AddListener(this, [this] { OnPrivacyPolicyButtonClick(); });
  }
  if (v->termOfServiceButton) {
    v->termOfServiceButton->onClick().AddListener(this, [this] { OnTermOfServiceButtonClick(); });
  }
}

void UserAgreementDialog::OnAcceptButtonClick() {
  if (accepted || IsClosing) return;
  accepted = true;
  PlaySound("click", 1.0f);
  // Stored before the pop is requested, so onConfirm finds the agreement already set. Without a
  // runtime the prompt still closes.
  if (GameRuntime* runtime = GameRuntime::InstanceIfExists()) runtime->GetUserData().SetUserAgree(true);
  UIManager::Instance()->PopDialog(this, onConfirm, ShiftDir::None);
}

void UserAgreementDialog::OnRejectButtonClick() {
  if (accepted || IsClosing) return;
  PlaySound("click", 1.0f);
  GetEventComp()->Send(UIEvents::ShowPromptText::Create(
      LocalizationManager::Instance()->Translate("TID_CODE_USER_AGREEMENT_REJECTTEXT")));
}

void UserAgreementDialog::OnPrivacyPolicyButtonClick() {
  GameRuntime::Instance()->OpenWebPage(ProjectConfig::PRIVACY_URL());
}
void UserAgreementDialog::OnTermOfServiceButtonClick() {
  GameRuntime::Instance()->OpenWebPage(ProjectConfig::TERM_SERVICE_URL());
}
