/*
 * Builds the message box's object tree in code and registers the builder under the template path.
 * The view component collects the title and close button from the popup frame and the parts made
 * here, and the dialog component joins the same root last.
 */
#include "screens/meta/common_message_dialog_template.h"

#include "core/template_kit.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "screens/meta/common_message_dialog.h"

using engine::GameObject;
using kit::Rect;

void CommonMessageDialogTemplate::Register() { engine::Resources::RegisterTemplate(PATH, &Build); }

GameObject* CommonMessageDialogTemplate::Build(engine::Transform* parent) {
  GameObject* root = kit::Stretch(CommonMessageDialog::TEMPLATE_NAME, parent);
  kit::Popup popup = kit::PopupFrame(root, {900, 820});

  GameObject* content = Rect("Content", popup.panel->transform(), {0, 40}, {780, 420});
  engine::Text* contentText = kit::Label(content, "body", "");
  // Markup in a caller's body text is shown as plain characters.
  contentText->SetSupportRichText(false);

  GameObject* buttons = Rect("Buttons", popup.panel->transform(), {0, -290}, {800, 130});
  kit::Row(buttons, 40);
  // Cancel is made before confirm and so comes first among the row's children. Two widths of 340
  // leave 120 of the row's 800.
  engine::Button* cancel =
      kit::SpriteButton("CancelButton", buttons->transform(), {0, 0}, {340, 124}, "button_grey", " ");
  engine::Button* confirm =
      kit::SpriteButton("ConfirmButton", buttons->transform(), {0, 0}, {340, 124}, "button_green", " ");

  auto* view = root->AddComponent<CommonMessageView>();
  view->titleText = popup.title;
  view->contentText = contentText;
  view->closeButon = popup.close;
  view->confirmButton = confirm;
  // The label is looked up by name and used unchecked, so the sprite button must have a child
  // called "Text". Its blank text is replaced by Init.
  view->confirmText = confirm->gameObject()->transform()->Find("Text")->gameObject()->GetComponent<engine::Text>();
  view->cancelButton = cancel;
  view->cancelText = cancel->gameObject()->transform()->Find("Text")->gameObject()->GetComponent<engine::Text>();

  root->AddComponent<CommonMessageDialog>();
  return root;
}
