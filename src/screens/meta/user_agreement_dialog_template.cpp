/*
 * Builds the terms prompt in code and registers that builder under its template path. Build lays
 * out the popup frame, message, two links and two answer buttons, then stores the buttons in a
 * UserAgreementView for the dialog to wire. The view's fields are the only link between this
 * layout and the dialog's handlers.
 */
#include "screens/meta/user_agreement_dialog_template.h"

#include "core/template_kit.h"
#include "data/localization_manager.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "screens/meta/user_agreement_dialog.h"

using engine::GameObject;
using kit::Rect;

namespace {

// A link: underlined-looking caption in the sky colour, the whole line pressable.
engine::Button* Link(const char* name, engine::Transform* parent, engine::Vector2 position, const std::string& text) {
  GameObject* go = Rect(name, parent, position, {700, 80});
  // The fill has zero alpha: it draws nothing but gives the 700 by 80 line a surface that takes
  // the touch.
  kit::Fill(go, "white", 0.0f, true);
  engine::Button* button = kit::Button(go);
  kit::Label(kit::Stretch("Text", go->transform()), "body", text, "skyDark");
  // The underline is a fixed 420 by 4 bar, not measured from the caption.
  kit::Fill(Rect("Underline", go->transform(), {0, -30}, {420, 4}), "skyDark");
  return button;
}

}  // namespace

void UserAgreementDialogTemplate::Register() { engine::Resources::RegisterTemplate(PATH, &Build); }

GameObject* UserAgreementDialogTemplate::Build(engine::Transform* parent) {
  LocalizationManager* texts = LocalizationManager::Instance();
  GameObject* root = kit::Stretch(UserAgreementDialog::TEMPLATE_NAME, parent);
  kit::Popup popup = kit::PopupFrame(root, {920, 1000}, texts->Translate("TID_UI_USER_AGREEMENT_TITLE"));
  // The frame's own close button is hidden, leaving accept and decline as the panel's answers.
  popup.close->gameObject()->SetActive(false);

  kit::Label(Rect("Message", popup.panel->transform(), {0, 170}, {780, 300}), "body",
             texts->Translate("TID_UI_USER_AGREEMENT_CONTENT"));
  engine::Button* privacy =
      Link("PrivacyPolicyButton", popup.panel->transform(), {0, -30}, texts->Translate("TID_UI_PRIVACY_POLICY"));
  engine::Button* terms =
      Link("TermOfServiceButton", popup.panel->transform(), {0, -130}, texts->Translate("TID_UI_TERMS_OF_SERVICE"));
  // The centres are 380 apart and each button is 340 wide, which leaves a gap of 40.
  engine::Button* reject = kit::SpriteButton("RejectButton", popup.panel->transform(), {-190, -370}, {340, 124},
                                             "button_grey", texts->Translate("TID_UI_DECLINE"));
  engine::Button* accept = kit::SpriteButton("AcceptButton", popup.panel->transform(), {190, -370}, {340, 124},
                                             "button_green", texts->Translate("TID_UI_ACCEPT"));

  // The view is attached and filled before the dialog component joins the same root.
  auto* view = root->AddComponent<UserAgreementView>();
  view->acceptButton = accept;
  view->rejectButton = reject;
  view->privacyPolicyButton = privacy;
  view->termOfServiceButton = terms;
  root->AddComponent<UserAgreementDialog>();
  return root;
}
