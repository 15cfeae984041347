/*
 * Builds the avatar picker's object tree in code and registers it as a template. Build lays out
 * the popup frame, the scrolling grid and the OK button, and stores the parts the dialog needs in
 * a ProfilePhotoView. BuildCell adds one inactive cell to the grid, the pattern that avatar cells
 * are copied from.
 */
#include "screens/meta/profile_photo_dialog_template.h"

#include "core/template_kit.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "screens/meta/profile_photo_dialog.h"

using engine::GameObject;
using kit::Rect;

void ProfilePhotoDialogTemplate::Register() { engine::Resources::RegisterTemplate(PATH, &Build); }

// Children in the order the dialog reads them: the masked picture, the social mark, the selection mark.
GameObject* ProfilePhotoDialogTemplate::BuildCell(engine::Transform* parent) {
  GameObject* cell = Rect("Cell", parent, {0, 0}, {220, 220});
  kit::Sprite(cell, "cell_filled", kit::Color{}, true);
  kit::Button(cell);
  // The mask, the social mark and the selection mark must stay children 0, 1 and 2, matching
  // MASK_INDEX, FB_LOGO_INDEX and SELECTED_INDEX. The picture sits under the mask, so it takes no
  // index of its own.
  GameObject* mask = Rect("Mask", cell->transform(), {0, 0}, {196, 196});
  mask->AddComponent<engine::RectMask2D>();
  kit::Sprite(Rect("Picture", mask->transform(), {0, 0}, {196, 196}), "avatar1")->SetPreserveAspect(true);
  GameObject* logo = Rect("SocialMark", cell->transform(), {-80, -80}, {60, 60});
  kit::Fill(logo, "sky");
  logo->SetActive(false);
  GameObject* selected = Rect("Selected", cell->transform(), {80, 80}, {72, 72});
  kit::Sprite(selected, "icon_plus");
  selected->SetActive(false);
  cell->SetActive(false);
  return cell;
}

GameObject* ProfilePhotoDialogTemplate::Build(engine::Transform* parent) {
  GameObject* root = kit::Stretch(ProfilePhotoDialog::TEMPLATE_NAME, parent);
  auto* view = root->AddComponent<ProfilePhotoView>();
  kit::Popup popup = kit::PopupFrame(root, {940, 1500}, "Pick a picture");
  engine::Transform* p = popup.panel->transform();
  view->closeButton = popup.close;

  engine::RectTransform* photos = kit::ScrollView("Photos", p, {0, 40}, {840, 1140});
  kit::Grid(photos->gameObject(), {240, 240}, 3, 30);
  view->PhotosRoot = photos;
  view->photoTemp = BuildCell(photos);

  // The button spans y -695 to -565, below the list, which ends at 40 - 570 = -530.
  view->confirmButton = kit::SpriteButton("ConfirmButton", p, {0, -630}, {440, 130}, "button_green", "OK");

  root->AddComponent<ProfilePhotoDialog>();
  return root;
}
