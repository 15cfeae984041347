/*
 * Builds the skin preview popup: a framed picture, the background's name and the buttons to use or
 * cancel. The name and the picture's texture stay empty until MainSkinDisplayDialog fills them
 * through the view, which is put on the root at the end.
 */
#include "screens/meta/main_skin_display_dialog_template.h"

#include "core/template_kit.h"
#include "data/localization_manager.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "screens/meta/main_skin_display_dialog.h"

using engine::GameObject;
using kit::Rect;

void MainSkinDisplayDialogTemplate::Register() { engine::Resources::RegisterTemplate(PATH, &Build); }

GameObject* MainSkinDisplayDialogTemplate::Build(engine::Transform* parent) {
  LocalizationManager* texts = LocalizationManager::Instance();
  GameObject* root = kit::Stretch(MainSkinDisplayDialog::TEMPLATE_NAME, parent);
  kit::Popup popup = kit::PopupFrame(root, {760, 1480});
  engine::Transform* panel = popup.panel->transform();

  // The preview keeps the screen's 9:16 shape.
  GameObject* frame = Rect("PreviewFrame", panel, {0, 110}, {576, 1008});
  kit::Fill(frame, "night", 0.78f);
  // 540 by 960 is 9:16; the frame shows 18 at the sides and 24 above and below it.
  engine::RawImage* preview = Rect("Preview", frame->transform(), {0, 0}, {540, 960})->AddComponent<engine::RawImage>();
  preview->SetRaycastTarget(false);

  engine::Text* name = kit::Label(Rect("Name", panel, {0, -470}, {640, 80}), "counter", "", "ink");
  // A name that holds markup characters is shown as written.
  name->SetSupportRichText(false);
  engine::Button* cancel = kit::SpriteButton("CancelButton", panel, {-170, -600}, {300, 120}, "button_grey",
                                             texts->Translate("TID_UI_CANCEL"));
  engine::Button* confirm = kit::SpriteButton("ConfirmButton", panel, {170, -600}, {300, 120}, "button_green",
                                              texts->Translate("TID_UI_USE"));
  // Switches off the title's parent, so what surrounds the title text goes as well.
  popup.title->transform()->parent()->gameObject()->SetActive(false);

  auto* view = root->AddComponent<MainSkinDisplayView>();
  view->previewImage = preview;
  view->nameText = name;
  view->confirmButton = confirm;
  view->cancelButton = cancel;
  view->closeButton = popup.close;
  // The view has all its references by now, so the dialog can use them from its start.
  root->AddComponent<MainSkinDisplayDialog>();
  return root;
}
