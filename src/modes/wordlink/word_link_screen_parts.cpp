/*
 * Builds the half of a word-link screen that does not depend on the mode, in two calls around the
 * template's own work. BuildShared makes the root and its children, then attaches the mode's view
 * through a callback and hands it the finished parts. The template adds its board and hint buttons
 * to that root, and Finish puts the mask and the fly layer on top. Children made later lie above
 * earlier ones, so the order of creation is part of the layout.
 */
#include "modes/wordlink/word_link_screen_parts.h"

#include "core/template_kit.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "modes/wordlink/word_link_frame_templates.h"
#include "modes/wordlink/word_link_puzzle_dialog.h"
#include "screens/stack/linked_area_view.h"
#include "screens/stack/puzzle_frame_templates.h"
#include "ui/area_mask.h"

namespace WordLinkScreenParts {

using engine::GameObject;
using engine::Vector2;
using kit::Rect;

// The position counts from the parent: the dictionary button passes {0, 0} because its holder
// already stands in the column.
engine::Button* SideButton(const std::string& name, engine::Transform* parent, Vector2 position,
                           const std::string& icon) {
  return kit::IconButton(name, parent, position, 120, icon, "button_round_blue");
}

// The view's type differs by mode, so a plain function pointer adds it to the root. The caller
// gets the root as the result and the view through `out`, and needs both again for Finish.
GameObject* BuildShared(const std::string& name, engine::Transform* parent,
                        BaseWordLinkPuzzleView* (*addView)(GameObject*), const Paths& paths,
                        BaseWordLinkPuzzleView** out) {
  GameObject* root = kit::Stretch(name, parent);
  // The background takes the touches that miss a cell, so board taps reach the screen.
  kit::Backdrop(kit::Stretch("Background", root->transform()), "night");

  GameObject* levelGo = Rect("Level", root->transform(), {-SIDE_X + 20, 730}, {220, 70});
  engine::Text* levelText = kit::Label(levelGo, "title", "", "cream");

  LinkedAreaView* preview = PuzzleFrameTemplates::LinkedAreaWithText(root->transform(), {0, PREVIEW_Y});
  SelectAreaView* wheel = WordLinkFrameTemplates::LetterWheel(root->transform(), {0, WHEEL_Y});

  // The left column steps down by 180: with WHEEL_Y at -560, shuffle lies at -390, extra-word at
  // -570 and the dictionary at -750.
  engine::Button* shuffle = SideButton("ShuffleButton", root->transform(), {-SIDE_X, WHEEL_Y + 170}, "icon_loading");
  engine::Button* extra = SideButton("ExtraWordButton", root->transform(), {-SIDE_X, WHEEL_Y - 10}, "icon_booster");
  // A child of the button, so the count turns with it when the shake plays.
  GameObject* badge = Rect("Badge", extra->gameObject()->transform(), {44, 44}, {64, 64});
  kit::Sprite(badge, "button_round_pink");
  engine::Text* extraCount = kit::Label(Rect("Count", badge->transform(), {0, 2}, {60, 56}), "badge", "0");
  auto* shake = extra->gameObject()->AddComponent<engine::Animation>();
  // Off, or the button would shake as soon as the screen appears; the view gets the animation to
  // start it.
  shake->playAutomatically = false;
  auto clip = kit::Clip("extra_shake", 0.4f);
  // The swings die down and the last key is back at 0, so the button is left upright when the 0.4
  // s clip ends.
  clip->RotationZ("", {{0.0f, 0.0f}, {0.1f, 12.0f}, {0.2f, -12.0f}, {0.3f, 8.0f}, {0.4f, 0.0f}});
  shake->SetClip(clip);

  // The dictionary button's holder is what shows and hides; its default clip pops it in.
  GameObject* dictionaryHolder = Rect("Dictionary", root->transform(), {-SIDE_X, WHEEL_Y - 190}, {120, 120});
  auto* pop = dictionaryHolder->AddComponent<engine::Animation>();
  pop->playAutomatically = false;
  auto popClip = kit::Clip("dictionary_appear", 0.3f);
  // Grows from 0.2 past full size to 1.12, then settles; the last key must be 1, as it is the
  // scale the holder keeps.
  popClip->Scale("", {{0.0f, {0.2f, 0.2f, 1}}, {0.2f, {1.12f, 1.12f, 1}}, {0.3f, {1, 1, 1}}},
                 engine::KeyInterpolation::Smooth);
  pop->SetClip(popClip);
  engine::Button* dictionary = SideButton("DictionaryButton", dictionaryHolder->transform(), {0, 0}, "icon_help");
  dictionaryHolder->SetActive(false);

  ScreenEdgeEncourageDisplay* glow = WordLinkFrameTemplates::EdgeGlow(root->transform());
  ComboRewardDisplay* badges = WordLinkFrameTemplates::ComboBadges(root->transform(), {0, PREVIEW_Y + 150});

  // Added once the parts exist; the fields below are still unset while addView runs.
  BaseWordLinkPuzzleView* view = addView(root);
  // Emptied so that no default open or close sound of the view's class stays in force.
  view->openSound.clear();
  view->closeSound.clear();
  // The letter and hint prefabs come from the mode's own paths, while the star is the same for
  // both modes.
  view->letterTargetPrefab = engine::Resources::Load(paths.letterTarget);
  view->letterSelectPrefab = engine::Resources::Load(paths.letterSelect);
  view->letterFlyPrefab = engine::Resources::Load(paths.letterFly);
  view->hint1Prefab = engine::Resources::Load(paths.hint1);
  view->hint2Prefab = engine::Resources::Load(paths.hint2);
  view->hint3Prefab = engine::Resources::Load(paths.hint3);
  view->hint3StarPrefab = engine::Resources::Load(WordLinkFrameTemplates::STAR_PATH);
  view->selectAreaView = wheel;
  view->linkedAreaView = preview;
  view->screenEdgeEncourageDisplay = glow;
  view->shuffleButton = shuffle;
  view->extraWordButton = extra;
  view->extraWordCountText = extraCount;
  view->extraButtonShakeAnim = shake;
  view->dictionaryButton = dictionary;
  view->comboRewardDisplay = badges;
  view->levelText = levelText;
  *out = view;
  return root;
}

// Call it once the template has added its own parts: anything added to the root later would lie
// above the mask and the flying letters. Until then the view has no areaMask or flyRoot.
void Finish(GameObject* root, BaseWordLinkPuzzleView* view) {
  // The Hint2 mask: it takes every touch but those of the cells lifted above it.
  GameObject* maskGo = kit::Stretch("AreaMask", root->transform());
  kit::Backdrop(maskGo, "night", 0.7f);
  auto* mask = maskGo->AddComponent<AreaMask>();
  mask->highLightNode = kit::Stretch("HighLight", maskGo->transform())->transform();
  maskGo->SetActive(false);
  view->areaMask = mask;
  // Made after the mask, so flying letters pass over it too.
  GameObject* fly = PuzzleFrameTemplates::FlyRoot(root->transform());
  view->flyRoot = fly->transformAs<engine::RectTransform>();
}

}  // namespace WordLinkScreenParts
