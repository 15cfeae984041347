/*
 * Builds the hall page's object tree in code and registers it under the path MainDialog declares.
 * Build creates the logo, the level card with its energy badge, and the cash button, then hands
 * the parts that change at run time to a MainView on the root. The texts and states set here are
 * starting values; MainDialog's Init replaces the level text and decides what is visible. Two
 * looping clips are attached but left stopped until MainDialog plays them.
 */
#include "screens/stack/main_dialog_template.h"

#include <memory>

#include "core/template_kit.h"
#include "engine/animation/animation.h"
#include "engine/animation/animation_clip.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "screens/stack/main_dialog.h"
#include "ui/copy_mesh_to_ui.h"

namespace {

using engine::GameObject;
using kit::Rect;

// A gentle breathing loop of `path` below the clip player's object.
std::shared_ptr<engine::AnimationClip> IdleLoop(const char* name, const std::string& path, float length, float scale) {
  // The first and last keys are equal, so the loop has no jump. With length 3 and scale 1.04 the
  // art grows until 1.5 s and is back at normal size at 3 s; z stays 1 throughout.
  auto clip = std::make_shared<engine::AnimationClip>(name, length, engine::WrapMode::Loop);
  clip->Scale(path, {{0.0f, {1, 1, 1}}, {length / 2, {scale, scale, 1}}, {length, {1, 1, 1}}},
              engine::KeyInterpolation::Smooth);
  return clip;
}

engine::Animation* Player(GameObject* go, std::shared_ptr<engine::AnimationClip> clip) {
  auto* player = go->AddComponent<engine::Animation>();
  // Playback waits for MainDialog's delayed calls, so the loops do not start while the page is
  // still fading in.
  player->playAutomatically = false;
  player->AddClip(std::move(clip));
  return player;
}

}  // namespace

void MainDialogTemplate::Register() { engine::Resources::RegisterTemplate(MainDialog::PATH, &Build); }

GameObject* MainDialogTemplate::Build(engine::Transform* parent) {
  GameObject* root = kit::Stretch(MainDialog::TEMPLATE_NAME, parent);
  // Sits on the root, so one alpha value fades the whole page.
  auto* group = root->AddComponent<engine::CanvasGroup>();

  // The outer object holds the clip player and "Art" is what the clip scales. The title and
  // subtitle are children of "Art", so they breathe with the card.
  GameObject* logo = Rect("Logo", root->transform(), {0, 430}, {1000, 360});
  GameObject* logoArt = Rect("Art", logo->transform(), {0, 0}, {900, 340});
  engine::Image* logoCard = kit::Sprite(logoArt, "panel_dark");
  // The title card's shadow: its mesh drawn again, faint and a little below and to the right.
  GameObject* logoShadow = Rect("Shadow", logo->transform(), {14, -16}, {900, 340});
  // Later siblings are drawn on top, and the shadow is created after the art, so it has to be
  // moved behind it.
  logoShadow->transform()->SetAsFirstSibling();
  // Its own canvas group makes only the shadow faint and leaves the card opaque.
  logoShadow->AddComponent<engine::CanvasGroup>()->SetAlpha(0.35f);
  logoShadow->AddComponent<CopyMeshToUI>()->SkinnedMeshRenderer = logoCard;
  kit::Label(Rect("Title", logoArt->transform(), {0, 40}, {860, 200}), "title", "Quillmoor", "cream")->SetFontSize(150);
  kit::Label(Rect("Subtitle", logoArt->transform(), {0, -100}, {800, 64}), "body", "words hidden in the stacks",
             "sunLight");
  // The path "Art" must match the child's name above, or the clip finds nothing to scale.
  engine::Animation* logoIdle = Player(logo, IdleLoop(LOGO_IDLE_CLIP, "Art", 3.0f, 1.04f));

  // The level card: the mode's name above the button that enters the current level.
  GameObject* card = Rect("LevelCard", root->transform(), {0, -330}, {820, 470});
  kit::Sprite(card, "panel");
  kit::Label(Rect("Mode", card->transform(), {0, 150}, {700, 80}), "title", "Word Stack", "grapeDark")->SetFontSize(64);
  kit::Label(Rect("Hint", card->transform(), {0, 75}, {700, 56}), "caption", "Spell the words hidden in the blocks");

  engine::Button* levelButton =
      kit::SpriteButton("LevelButton", card->transform(), {0, -80}, {620, 180}, "button_green");
  // "Level 1" is a stand-by text until InitUI writes the translated one.
  engine::Text* levelText = kit::Label(Rect("Text", levelButton->transform(), {0, 8}, {520, 140}), "button", "Level 1");
  levelText->SetFontSize(68);

  // The energy cost badge on the button's corner; the paid mark replaces the cost once the level
  // has been entered.
  GameObject* energy = Rect("Energy", levelButton->transform(), {270, 78}, {150, 76});
  kit::Sprite(energy, "currency_pill");
  kit::Sprite(Rect("Icon", energy->transform(), {-36, 2}, {62, 62}), "icon_energy")->SetPreserveAspect(true);
  kit::Label(Rect("Cost", energy->transform(), {28, 2}, {70, 60}), "counter", "-1");
  // Fills the whole badge and brings its own pill, so when active it covers the cost beneath. As a
  // child of the badge it also disappears with it outside energy mode.
  GameObject* energyOn = kit::Stretch("EnergyOn", energy->transform());
  kit::Sprite(energyOn, "currency_pill");
  kit::Sprite(Rect("Icon", energyOn->transform(), {-36, 2}, {62, 62}), "icon_energy")->SetPreserveAspect(true);
  kit::Sprite(Rect("Paid", energyOn->transform(), {30, 2}, {60, 60}), "icon_check")->SetPreserveAspect(true);

  // Built in every mode; InitUI hides it where cash is not used. Its clip scales the child named
  // "Icon".
  engine::Button* cash =
      kit::IconButton("CashButton", root->transform(), {-400, 690}, 150, "icon_cash", "button_round_green");
  engine::Animation* cashIdle = Player(cash->gameObject(), IdleLoop(CASH_IDLE_CLIP, "Icon", 1.6f, 1.12f));

  // The references are filled in before MainDialog is added to the same root, so the dialog never
  // meets a half-wired view.
  auto* view = root->AddComponent<MainView>();
  view->canvasGroup = group;
  view->levelButton = levelButton;
  view->levelText = levelText;
  view->cashButton = cash;
  view->cashIdleAnim = cashIdle;
  view->logoIdleAnim = logoIdle;
  view->energyGo = energy;
  view->energyOnGo = energyOn;

  root->AddComponent<MainDialog>();
  return root;
}
