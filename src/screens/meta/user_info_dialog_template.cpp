/*
 * Builds the full-page profile layout and registers it under its template path. Build fills the
 * UserInfoView as it creates each element, then adds the dialog component last, so the view is
 * complete by then. Picture, nickname and id start with placeholders that the dialog's refresh
 * methods overwrite.
 */
#include "screens/meta/user_info_dialog_template.h"

#include "core/template_kit.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "screens/meta/user_info_dialog.h"

using engine::GameObject;
using kit::Rect;

void UserInfoDialogTemplate::Register() { engine::Resources::RegisterTemplate(PATH, &Build); }

GameObject* UserInfoDialogTemplate::Build(engine::Transform* parent) {
  GameObject* root = kit::Stretch(UserInfoDialog::TEMPLATE_NAME, parent);
  kit::Backdrop(root, "cream");  // a full page: nothing below takes a touch
  auto* view = root->AddComponent<UserInfoView>();
  engine::Transform* r = root->transform();

  kit::Sprite(Rect("Ribbon", r, {0, 650}, {720, 150}), "ribbon");
  kit::Label(Rect("Title", r, {0, 662}, {600, 100}), "title", "Profile");

  GameObject* card = Rect("Card", r, {0, 150}, {900, 820});
  kit::Sprite(card, "panel");
  engine::Transform* c = card->transform();

  view->iconButton = kit::SpriteButton("IconButton", c, {0, 170}, {340, 340}, "cell_filled");
  // "avatar1" stands until RefreshProfilePhoto delivers a sprite. At 300 inside a 340 button, the
  // picture leaves a rim of 20 on each side.
  view->headIconImage = kit::Sprite(Rect("Icon", view->iconButton->transform(), {0, 0}, {300, 300}), "avatar1");
  view->headIconImage->SetPreserveAspect(true);
  // A child of the button, so it moves with it. With centred rects the button ends at 170 and the
  // point covers 122 to 178, overhanging the corner by 8.
  GameObject* iconPoint = Rect("RedPoint", view->iconButton->transform(), {150, 150}, {56, 56});
  kit::Sprite(iconPoint, "red_point");
  view->iconRedPointGo = iconPoint;
  kit::Label(Rect("Hint", c, {0, -40}, {700, 56}), "caption", "Tap the picture to change it");

  view->userNameButton = kit::SpriteButton("UserNameButton", c, {0, -170}, {700, 130}, "button_blue");
  // The same text DisplayNickname gives for a blank name.
  view->nicknameText =
      kit::Label(Rect("Nickname", view->userNameButton->transform(), {0, 6}, {600, 90}), "button", "Player");
  GameObject* nickPoint = Rect("RedPoint", view->userNameButton->transform(), {340, 55}, {56, 56});
  kit::Sprite(nickPoint, "red_point");
  view->nickRedPointGo = nickPoint;

  // The label is right-aligned and the value left-aligned, so the two meet at the gap between them
  // and a longer id grows to the right.
  kit::Label(Rect("UserIdLabel", c, {-150, -320}, {260, 60}), "caption", "User ID", engine::TextAnchor::MiddleRight);
  view->userIdText =
      kit::Label(Rect("UserId", c, {160, -320}, {300, 60}), "body", "-1", engine::TextAnchor::MiddleLeft);

  root->AddComponent<UserInfoDialog>();
  return root;
}
