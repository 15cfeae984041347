/*
 * Asks the player to confirm before an account link starts. Init adapts one layout to the login
 * type in the event and binds the caller's callback to the continue button; a flag then keeps that
 * callback to a single run. Closing by the other button never calls it.
 */
#include "screens/meta/connect_socail_dialog.h"

#include "data/account.h"
#include "data/localization_manager.h"
#include "data/player_scene_events.h"
#include "engine/game_object.h"
#include "engine/invariant.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "ui/common_top_layer.h"

void ConnectSocailDialog::SetView(ViewBase* view) { view_ = dynamic_cast<ConnectSocailView*>(view); }

void ConnectSocailDialog::OnSceneRouted(const GameEvent& request) {
  if (const auto* open = dynamic_cast<const SceneEvents::OpenConnectSocailDialog*>(&request)) {
    Init(static_cast<int>(open->type), open->onConnect);
  }
}

void ConnectSocailDialog::Init(int type, std::function<void()> onConnect) {
  TopBarHold::Push(this, TopFlags::NONE);
  ConnectSocailView* v = view_.Get();
  QM_ENSURE(v);
  LocalizationManager* texts = LocalizationManager::Instance();
  // Every type other than facebook gets the Apple title and loses the Facebook item.
  const bool facebook = type == static_cast<int>(Account::facebook);
  if (v->title)
    v->title->SetText(
        texts->Translate(facebook ? "TID_CODE_FB_CONNECT_TIP_TITLE" : "TID_CODE_APPLE_CONNECT_TIP_TITLE"));
  if (!facebook && v->fbItem) v->fbItem->SetActive(false);
  if (v->closeButton) v->closeButton->onClick().AddListener(this, [this] { OnCloseButtonClick(); });
  if (engine::Button* connect = v->connectButton.Get()) {
    // The callback is copied into the listener, so it outlives the event that brought it.
    connect->onClick().AddListener(this, [this, onConnect] { OnConnectButtonClick(onConnect); });
    engine::Transform* t = connect->gameObject()->transform();
    // The label is optional: a button without children, or whose first child has no Text, keeps
    // its look and still works.
    if (t->childCount() > 0) {
      if (auto* label = t->GetChild(0)->gameObject()->GetComponent<engine::Text>())
        label->SetText(texts->Translate("TID_UI_CONTINUE"));
    }
  }
}

void ConnectSocailDialog::OnCloseButtonClick() { CloseDialog(); }

void ConnectSocailDialog::OnConnectButtonClick(const std::function<void()>& onConnect) {
  // Once the dialog is closing, by whichever button, continue no longer starts a link.
  if (connected || IsClosing) return;
  connected = true;
  // The close is requested before the callback runs, so whatever the callback opens or does finds
  // this dialog already on its way out. An empty callback just closes.
  CloseDialog();
  if (onConnect) onConnect();
}
