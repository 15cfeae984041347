/*
 * Builds the nickname popup: a framed panel with an input field, a confirm button and the frame's
 * close button. The view is put on the root first and filled as the parts are made, and the dialog
 * component follows once it is complete.
 */
#include "screens/meta/nick_name_dialog_template.h"

#include "core/template_kit.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "screens/meta/nick_name_dialog.h"

using engine::GameObject;
using kit::Rect;

void NickNameDialogTemplate::Register() { engine::Resources::RegisterTemplate(PATH, &Build); }

GameObject* NickNameDialogTemplate::Build(engine::Transform* parent) {
  GameObject* root = kit::Stretch(NickNameDialog::TEMPLATE_NAME, parent);
  auto* view = root->AddComponent<NickNameView>();
  kit::Popup popup = kit::PopupFrame(root, {900, 640}, "Your name");
  engine::Transform* p = popup.panel->transform();
  view->closeButton = popup.close;

  GameObject* field = Rect("InputField", p, {0, 60}, {740, 130});
  kit::Sprite(field, "cell", kit::Theme::Get().color("white"), true);
  auto* input = field->AddComponent<engine::InputField>();
  // The typed text and the placeholder share one box and alignment, so typing starts where the
  // hint stood. The box leaves 30 at the sides of the field and 10 above and below.
  engine::Text* text = kit::Label(Rect("Text", field->transform(), {0, 0}, {680, 110}), "body", "",
                                  engine::TextAnchor::MiddleLeft, false);
  engine::Text* placeholder = kit::Label(Rect("Placeholder", field->transform(), {0, 0}, {680, 110}), "body",
                                         "Type a name", "slate", engine::TextAnchor::MiddleLeft, false);
  // The field has to be told which label shows the input and which the hint; being its children is
  // not enough.
  input->SetTextComponent(text);
  input->SetPlaceholder(placeholder);
  view->inputField = input;

  view->confirmButton = kit::SpriteButton("ConfirmButton", p, {0, -170}, {440, 130}, "button_green", "OK");

  root->AddComponent<NickNameDialog>();
  return root;
}
