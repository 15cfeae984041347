/*
 * Fills a message box from a scene event and makes sure it is answered once. OnSceneRouted hands
 * the event to Init, which stores the callbacks and wires the buttons. A tap or the back key then
 * goes through Answer to CloseWithAnim, which passes the chosen callback to the UI manager's pop.
 * The view has to be set before the event arrives.
 */
#include "screens/meta/common_message_dialog.h"

#include "core/scene_events.h"
#include "core/ui_manager.h"
#include "engine/game_object.h"
#include "engine/invariant.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "ui/common_top_layer.h"

// A view of another type becomes null here: Init skips its text and button wiring, but
// CheckShowButton still insists on a view.
void CommonMessageDialog::SetView(ViewBase* view) { view_ = dynamic_cast<CommonMessageView*>(view); }

void CommonMessageDialog::OnSceneRouted(const GameEvent& request) {
  if (const auto* open = dynamic_cast<const SceneEvents::OpenCommonMessageDialog*>(&request)) {
    Init(open->title, open->content, open->buttonsState, open->confirm, open->onConfirm, open->cancel, open->onCancel,
         open->onClose);
  }
}

void CommonMessageDialog::Init(const std::string& title, const std::string& content, int buttonsState,
                               const std::string& confirm, Action confirmAction, const std::string& cancel,
                               Action cancelAction, Action closeAction) {
  TopBarHold::Push(this, TopFlags::NONE);
  CommonMessageView* v = view_.Get();
  if (v) {
    if (v->titleText) v->titleText->SetText(title);
    if (v->contentText) v->contentText->SetText(content);
    if (v->confirmText) v->confirmText->SetText(confirm);
    if (v->cancelText) v->cancelText->SetText(cancel);
  }
  onConfirm = std::move(confirmAction);
  onCancel = std::move(cancelAction);
  onClose = std::move(closeAction);
  if (v) {
    // The listeners read the stored callbacks at the moment of the tap, not when they are wired.
    if (v->confirmButton) v->confirmButton->onClick().AddListener(this, [this] { OnConfirmButtonClick(); });
    if (v->cancelButton) v->cancelButton->onClick().AddListener(this, [this] { OnCancelButtonClick(); });
    if (v->closeButon) v->closeButon->onClick().AddListener(this, [this] { OnCloseButtonClick(); });
  }
  CheckShowButton(buttonsState);
}

// Each button tests its own bit. With 6 (CONFIRM_CANCEL), 6 & 2 and 6 & 4 are non-zero but 6 & 1
// is 0, so only the close button is hidden; 0 hides all three.
void CommonMessageDialog::CheckShowButton(int buttonsState) {
  CommonMessageView* v = view_.Get();
  QM_ENSURE(v);
  if (v->confirmButton) v->confirmButton->gameObject()->SetActive((buttonsState & CONFIRM) != 0);
  if (v->cancelButton) v->cancelButton->gameObject()->SetActive((buttonsState & CANCEL) != 0);
  if (v->closeButon) v->closeButon->gameObject()->SetActive((buttonsState & CLOSE) != 0);
}

void CommonMessageDialog::OnConfirmButtonClick() { Answer(onConfirm); }
void CommonMessageDialog::OnCancelButtonClick() { Answer(onCancel); }
void CommonMessageDialog::OnCloseButtonClick() { Answer(onClose); }
void CommonMessageDialog::OnBackKey() { Answer(onCancel); }

void CommonMessageDialog::Answer(const Action& callback) {
  // Tested here as well as in CloseWithAnim, so that a late tap makes no click sound either.
  if (closeRequested || IsClosing) return;
  PlaySound("click", 1.0f);
  CloseWithAnim(callback);
}

void CommonMessageDialog::CloseWithAnim(Action onComplete) {
  // NOTE: the stack answers a pop of a closing dialog by calling the completion at once; the box
  // must not hand it a second answer.
  if (closeRequested || IsClosing) return;
  // Set before the pop, so a completion that runs inside PopDialog cannot start a second close.
  closeRequested = true;
  UIManager::Instance()->PopDialog(this, std::move(onComplete), ShiftDir::None);
}
