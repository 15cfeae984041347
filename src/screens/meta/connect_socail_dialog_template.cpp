/*
 * Builds the account link prompt for both login types. The message and the Facebook line are
 * translated here during the build, while the title and the continue label are left for the
 * dialog's Init, which knows the type.
 */
#include "screens/meta/connect_socail_dialog_template.h"

#include "core/template_kit.h"
#include "data/localization_manager.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "screens/meta/connect_socail_dialog.h"

using engine::GameObject;
using kit::Rect;

void ConnectSocailDialogTemplate::Register() { engine::Resources::RegisterTemplate(PATH, &Build); }

GameObject* ConnectSocailDialogTemplate::Build(engine::Transform* parent) {
  LocalizationManager* texts = LocalizationManager::Instance();
  GameObject* root = kit::Stretch(ConnectSocailDialog::TEMPLATE_NAME, parent);
  kit::Popup popup = kit::PopupFrame(root, {900, 820});

  kit::Label(Rect("Message", popup.panel->transform(), {0, 170}, {760, 180}), "body",
             texts->Translate("TID_UI_CONNECT_CONTENT"));
  // Made for every login type; Init switches it off when the type is not Facebook. The view
  // therefore needs the whole item, background and text together, not the label alone.
  GameObject* fbItem = Rect("FbItem", popup.panel->transform(), {0, -20}, {760, 130});
  kit::Fill(fbItem, "white", 0.35f);
  kit::Label(Rect("Text", fbItem->transform(), {0, 0}, {700, 110}), "body",
             texts->Translate("TID_UI_CONNECT_FB_FRIENDS"));
  // The blank label is a placeholder that Init overwrites through the button's first child.
  engine::Button* connect =
      kit::SpriteButton("ConnectButton", popup.panel->transform(), {0, -270}, {480, 124}, "button_blue", " ");

  auto* view = root->AddComponent<ConnectSocailView>();
  view->title = popup.title;
  view->closeButton = popup.close;
  view->connectButton = connect;
  view->fbItem = fbItem;
  root->AddComponent<ConnectSocailDialog>();
  return root;
}
