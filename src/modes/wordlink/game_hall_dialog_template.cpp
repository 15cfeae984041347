/*
 * Builds the hall's object tree in code and registers that builder under the dialog's path. Build
 * makes a stretched root with a heading and a scrolling column, has ModeCard make one card per
 * mode, and copies the parts each Card returns into GameHallView, through which the dialog reaches
 * them. The level texts are placeholders until the dialog's InitUI writes the player's levels.
 */
#include "modes/wordlink/game_hall_dialog_template.h"

#include <string>

#include "core/template_kit.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "modes/wordlink/game_hall_dialog.h"

namespace {

using engine::GameObject;
using kit::Rect;

// Four cards with three gaps come to 4 * 300 + 3 * 36 = 1308, just under the 1360 height of the
// scroll view in Build; a larger card or a fifth one would exceed it.
constexpr engine::Vector2 CARD_SIZE = {900, 300};
constexpr float CARD_SPACING = 36.0f;

// Only carries pointers from ModeCard to the wiring in Build; the objects themselves belong to the
// tree.
struct Card {
  engine::Button* button = nullptr;
  engine::Text* levelText = nullptr;
  GameObject* levelGo = nullptr;
  GameObject* lockGo = nullptr;
  engine::Text* conditionText = nullptr;
};

// One mode's card: the whole card is the button; the level pill and the lock share the spot under
// the caption, and the lock also veils the card.
Card ModeCard(const std::string& name, engine::Transform* list, const std::string& icon, const std::string& title,
              const std::string& caption, const std::string& titleColour) {
  Card card;
  card.button = kit::SpriteButton(name, list, {0, 0}, CARD_SIZE, "panel");
  engine::Transform* face = card.button->transform();
  kit::Sprite(Rect("Icon", face, {-310, 6}, {200, 200}), icon)->SetPreserveAspect(true);
  kit::Label(Rect("Name", face, {110, 78}, {580, 84}), "title", title, titleColour, engine::TextAnchor::MiddleLeft)
      ->SetFontSize(60);
  kit::Label(Rect("Caption", face, {110, 10}, {580, 50}), "caption", caption, engine::TextAnchor::MiddleLeft);

  card.levelGo = kit::Pinned("Level", face, {0, 0.5f}, {270, -78}, {300, 96});
  kit::Sprite(card.levelGo, "button_green");
  card.levelText = kit::Label(Rect("Text", card.levelGo->transform(), {0, 6}, {260, 72}), "button", "Level 1");

  card.lockGo = kit::Stretch("Lock", face);
  kit::Sprite(card.lockGo, "panel", kit::Theme::Get().color("night", 0.45f));
  // Lock stretches over the whole card, so the same anchor and offset as Level put this pill on
  // the same spot. Change the two together.
  GameObject* pill = kit::Pinned("Condition", card.lockGo->transform(), {0, 0.5f}, {270, -78}, {560, 96});
  kit::Sprite(pill, "button_grey");
  kit::Sprite(Rect("Icon", pill->transform(), {-228, 6}, {70, 70}), "icon_lock")->SetPreserveAspect(true);
  // Left empty here; InitHallLock fills it in when the lock feature is on.
  card.conditionText = kit::Label(Rect("Text", pill->transform(), {40, 6}, {440, 64}), "counter", "");
  // A card starts out open, with its level pill showing, and InitHallLock brings the lock back for
  // closed modes.
  card.lockGo->SetActive(false);
  return card;
}

}  // namespace

void GameHallDialogTemplate::Register() { engine::Resources::RegisterTemplate(GameHallDialog::PATH, &Build); }

GameObject* GameHallDialogTemplate::Build(engine::Transform* parent) {
  GameObject* root = kit::Stretch(GameHallDialog::TEMPLATE_NAME, parent);
  // Placed on the root so that its alpha fades the heading and all the cards together.
  auto* group = root->AddComponent<engine::CanvasGroup>();

  kit::Label(Rect("Heading", root->transform(), {0, 680}, {900, 110}), "title", "Choose a Puzzle")->SetFontSize(80);

  engine::RectTransform* list = kit::ScrollView("Modes", root->transform(), {0, -60}, {960, 1360});
  kit::Column(list->gameObject(), CARD_SPACING);
  const Card cross =
      ModeCard("CrossButton", list, "mode_cross", "Word Cross", "Fill the crossword from the wheel", "skyDark");
  const Card connect =
      ModeCard("ConnectButton", list, "mode_connect", "Word Connect", "Link the letters into every word", "leafDark");
  const Card spell =
      ModeCard("SpellButton", list, "mode_spell", "Word Spell", "Spell the missing words of a line", "grapeDark");
  const Card stack =
      ModeCard("StackButton", list, "mode_stack", "Word Stack", "Spell the words hidden in the blocks", "sunDark");
  kit::FitHeight(list);

  // A field left unset here raises no error: the dialog skips empty references, and that part just
  // stays as built.
  auto* view = root->AddComponent<GameHallView>();
  view->canvasGroup = group;
  view->wordCrossButton = cross.button;
  view->wordConnectButton = connect.button;
  view->wordSpellButton = spell.button;
  view->wordStackButton = stack.button;
  view->wordCrossLevelText = cross.levelText;
  view->wordConnectLevelText = connect.levelText;
  view->wordSpellLevelText = spell.levelText;
  view->wordStackLevelText = stack.levelText;
  view->wordCrossLockGo = cross.lockGo;
  view->wordConnectLockGo = connect.lockGo;
  view->wordSpellLockGo = spell.lockGo;
  view->wordStackLockGo = stack.lockGo;
  view->wordCrossConditionText = cross.conditionText;
  view->wordConnectConditionText = connect.conditionText;
  view->wordSpellConditionText = spell.conditionText;
  view->wordStackConditionText = stack.conditionText;
  view->wordCrossLevelGo = cross.levelGo;
  view->wordConnectLevelGo = connect.levelGo;
  view->wordSpellLevelGo = spell.levelGo;
  view->wordStackLevelGo = stack.levelGo;
  // The list is the scrolled content, and the ScrollRect is looked up on its parent. The guide
  // uses it to stop vertical scrolling.
  view->scrollRect = list->parent()->gameObject()->GetComponent<engine::ScrollRect>();

  // Added after the view's fields are set, so the dialog joins an object whose view is already
  // wired.
  root->AddComponent<GameHallDialog>();
  return root;
}
