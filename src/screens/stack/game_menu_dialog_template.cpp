/*
 * Builds two pop-ups in code, the in-puzzle menu and the stack mode's how-to-play page, and
 * registers each under the path its dialog class declares. Both start from PopupRoot, put a framed
 * panel on it and fill the panel. Each then gets a view holding the controls its dialog needs, and
 * the dialog component goes on last.
 */
#include "screens/stack/game_menu_dialog_template.h"

#include <string>

#include "core/template_kit.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/render/sprite_atlas.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "screens/base/base_how_to_play_dialog.h"
#include "screens/stack/game_menu_dialog.h"

namespace {

using engine::GameObject;
using kit::Rect;

// A pop-up root that takes every touch, so nothing below the pop-up is pressed. Its canvas group
// comes before the clear fill: the open clip fades the first colour on the root, and were that the
// fill, it would turn opaque and hide the screen below.
GameObject* PopupRoot(const char* name, engine::Transform* parent) {
  GameObject* root = kit::Stretch(name, parent);
  root->AddComponent<engine::CanvasGroup>();
  kit::Fill(root, "ink", 0.0f, true);
  return root;
}

}  // namespace

void GameMenuDialogTemplate::Register() { engine::Resources::RegisterTemplate(GameMenuDialog::PATH, &Build); }

GameObject* GameMenuDialogTemplate::Build(engine::Transform* parent) {
  GameObject* root = PopupRoot(GameMenuDialog::TEMPLATE_NAME, parent);
  kit::Popup popup = kit::PopupFrame(root, {760, 1060}, "Menu");
  engine::Transform* p = popup.panel->transform();

  GameObject* logo = Rect("Logo", p, {0, 300}, {180, 180});
  // A starting picture, the same as the stack mode's logo; GameMenuDialog::Init swaps it for the
  // mode that opened the menu.
  engine::Image* logoImage = kit::Sprite(logo, "block_1");
  logoImage->SetPreserveAspect(true);

  // The four buttons step down by 150 and are 130 tall, so 20 is left between neighbours.
  engine::Button* hall = kit::SpriteButton("HallButton", p, {0, 120}, {560, 130}, "button_green", "Home");
  engine::Button* map = kit::SpriteButton("MapButton", p, {0, -30}, {560, 130}, "button_blue", "Level Map");
  engine::Button* help = kit::SpriteButton("HelpButton", p, {0, -180}, {560, 130}, "button_orange", "How to Play");
  engine::Button* setting = kit::SpriteButton("SettingButton", p, {0, -330}, {560, 130}, "button_purple", "Settings");
  auto* view = root->AddComponent<GameMenuView>();
  // The frame's own close button serves as the menu's, so no separate one is built.
  view->closeButton = popup.close;
  view->hallButton = hall;
  view->mapButton = map;
  view->helpButton = help;
  view->settingButton = setting;
  view->logoImage = logoImage;
  // The logos are looked up by atlas name here, so Init only has to choose among the view's
  // fields; the cross mode, for example, gets "cell_filled".
  view->mainStackLogoSprite = engine::SpriteAtlas::Find("block_1");
  view->mainCrossLogoSprite = engine::SpriteAtlas::Find("cell_filled");
  view->mainConnectLogoSprite = engine::SpriteAtlas::Find("map_node_current");
  view->mainSpellLogoSprite = engine::SpriteAtlas::Find("ribbon");
  root->AddComponent<GameMenuDialog>();
  return root;
}

void MainStackHowToPlayDialogTemplate::Register() {
  engine::Resources::RegisterTemplate(MainStackHowToPlayDialog::PATH, &Build);
}

GameObject* MainStackHowToPlayDialogTemplate::Build(engine::Transform* parent) {
  GameObject* root = PopupRoot(MainStackHowToPlayDialog::TEMPLATE_NAME, parent);
  kit::Popup popup = kit::PopupFrame(root, {900, 1100}, "How to Play");
  engine::Transform* p = popup.panel->transform();

  // The order here gives the step numbers. The loop's bound of 3 must match the number of texts.
  const char* steps[] = {
      "Drag a straight line over neighbouring blocks to spell a word.",
      "A word of the level flies into its row; the blocks above fall into the gap.",
      "Stuck? The hints light up a block, reveal a word's letters or shuffle the blocks.",
  };
  for (int i = 0; i < 3; ++i) {
    // Gives 260, 0 and -260 for the three rows. A fourth would sit at -520, and its 220-tall text
    // would run past the 1100-tall panel's lower edge at -550.
    const float y = 260.0f - static_cast<float>(i) * 260.0f;
    // With centred rects the badge covers -385 to -275 and the text -240 to 380, which keeps 35
    // between them.
    GameObject* number = Rect("Step" + std::to_string(i + 1), p, {-330, y}, {110, 110});
    kit::Sprite(number, "button_round_orange");
    kit::Label(Rect("Number", number->transform(), {0, 6}, {80, 80}), "button", std::to_string(i + 1));
    kit::Label(Rect("Text" + std::to_string(i + 1), p, {70, y}, {620, 220}), "body", steps[i], "ink",
               engine::TextAnchor::MiddleLeft);
  }
  auto* view = root->AddComponent<MainStackHowToPlayView>();
  // The close button is the one control this page hands to its view; the steps are fixed text.
  view->closeButton = popup.close;
  root->AddComponent<MainStackHowToPlayDialog>();
  return root;
}
