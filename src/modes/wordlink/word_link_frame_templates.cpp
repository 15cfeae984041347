/*
 * Builds in code the object trees that serve as templates for the word boards' pooled views, plus
 * a few parts placed straight on the screens. Register ties each resource path to its builder; a
 * builder creates the objects, adds clips and particles, then puts the view component on the top
 * object and fills its Refs. Clips find their targets by object name and the views find clips by
 * clip name, so both sorts of name are part of the contract. Parts that belong to a later state
 * start switched off.
 */
#include "modes/wordlink/word_link_frame_templates.h"

#include <memory>
#include <string>

#include "core/template_kit.h"
#include "engine/animation/animation.h"
#include "engine/animation/animation_clip.h"
#include "engine/game_object.h"
#include "engine/particles/particle_system.h"
#include "engine/render/sprite_atlas.h"
#include "engine/resources.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_polyline.h"
#include "modes/wordlink/combo_reward_display.h"
#include "modes/wordlink/screen_edge_encourage_display.h"
#include "modes/wordlink/select_area_view.h"
#include "modes/wordlink/word_link_board_views.h"
#include "screens/stack/puzzle_frame_templates.h"

namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using kit::Rect;

constexpr Vector2 kWheelLetter{114, 114};

// With automatic play off, switching an object on, as a pool does, starts no clip; the views start
// clips themselves.
engine::Animation* ClipPlayer(GameObject* go) {
  auto* player = go->AddComponent<engine::Animation>();
  player->playAutomatically = false;
  return player;
}

// The object is left inactive and the system plays on awake, so switching it on is what starts the
// effect. The views' Restart relies on this. A one-shot burst emits at 40 per second for 0.3 s,
// about 12 particles; a looping one gives a steady 6 per second. Particles fade to alpha 0 in
// their own colour.
engine::ParticleSystem* Sparkle(GameObject* go, std::string_view colour, bool loop) {
  auto* p = go->AddComponent<engine::ParticleSystem>();
  p->SetSprite(engine::SpriteAtlas::Find("particle_dot"));
  const engine::Color c = kit::Theme::Get().color(colour);
  p->startColor = c;
  p->endColor = c.WithAlpha(0.0f);
  p->loop = loop;
  p->duration = 0.3f;
  p->emissionRate = loop ? 6.0f : 40.0f;
  p->startSpeed = 120.0f;
  p->startSize = 14.0f;
  p->playOnAwake = true;
  go->SetActive(false);
  return p;
}

// A wheel letter: the theme-coloured halo that the select clips fade in, the cream face, the letter.
template <class View>
GameObject* WheelLetter(const std::string& name, Transform* parent) {
  // Root carries the player and the view, and AnimRoot the visible parts, so the look can be
  // animated apart from the letter's place on the wheel.
  GameObject* root = Rect(name, parent, {0, 0}, kWheelLetter);
  GameObject* anim = Rect("AnimRoot", root->transform(), {0, 0}, kWheelLetter);
  GameObject* halo = kit::Stretch("Halo", anim->transform(), -10.0f);
  engine::Image* haloImg = kit::Sprite(halo, "wheel_letter");
  // The halo starts clear, so a new letter looks unselected before a clip has run.
  haloImg->SetColor(haloImg->color().WithAlpha(0.0f));
  GameObject* face = kit::Stretch("Face", anim->transform());
  kit::Sprite(face, "wheel_letter");
  engine::Text* letter = kit::Label(Rect("Letter", anim->transform(), {0, 4}, {96, 90}), "blockLetter", "", "ink");
  letter->SetFontSize(70);

  auto* clips = ClipPlayer(root);
  // The name is put in front of the suffix, as in CrossLetterSelectView_select. The two clips
  // mirror each other, 0 to 1 and 1 to 0 in 0.15 s. The path AnimRoot/Halo starts at the object
  // with the player, so renaming either object would leave the clip without a target.
  auto select = kit::Clip(name + "_select", 0.15f);
  select->Alpha("AnimRoot/Halo", {{0.0f, 0.0f}, {0.15f, 1.0f}});
  clips->AddClip(select);
  auto unselect = kit::Clip(name + "_unselect", 0.15f);
  unselect->Alpha("AnimRoot/Halo", {{0.0f, 1.0f}, {0.15f, 0.0f}});
  clips->AddClip(unselect);

  auto* view = root->AddComponent<View>();
  // The halo, and not the face, goes in as bgImage, so whatever the base does with that image
  // changes the halo only.
  view->animRoot = anim->transformAs<engine::RectTransform>();
  view->bgImage = haloImg;
  view->letterText = letter;
  return root;
}

template <class View>
GameObject* FlyLetter(const std::string& name, Transform* parent, std::string_view sprite, Vector2 size, int fontSize,
                      std::string_view letterColour) {
  // The letter box follows the size: for a size of 100 it is 80 wide and high and sits 3 above the
  // centre. The font size does not follow and has to be passed to match.
  GameObject* root = Rect(name, parent, {0, 0}, size);
  kit::Sprite(kit::Stretch("Face", root->transform()), sprite);
  engine::Text* letter =
      kit::Label(Rect("Letter", root->transform(), {0, size.y * 0.03f}, size * 0.8f), "blockLetter", "", letterColour);
  letter->SetFontSize(fontSize);
  auto* view = root->AddComponent<View>();
  view->letterText = letter;
  return root;
}

template <class View>
GameObject* Hint3Flyer(const std::string& name, Transform* parent) {
  // The flyer comes ready-made with its icon; this adds the view and the star anchors. The loop
  // count has to equal the length of starRoots.
  GameObject* root = PuzzleFrameTemplates::HintFlyer(name, parent, "icon_hint3");
  auto* view = root->AddComponent<View>();
  for (int i = 0; i < 5; ++i) {
    // 1.2566371 is a fifth of a full turn, 72 degrees. With sine for x and cosine for y, star 0 is
    // at the top, (0, 48), and star 1 follows clockwise at about (45.7, 14.8).
    const float angle = 1.2566371f * static_cast<float>(i);
    GameObject* anchor = Rect("Star" + std::to_string(i), root->transform(),
                              {48.0f * std::sin(angle), 48.0f * std::cos(angle)}, {10, 10});
    view->starRoots[static_cast<std::size_t>(i)] = anchor->transformAs<engine::RectTransform>();
  }
  return root;
}

template <class View>
GameObject* Hint2Marker(const std::string& name, Transform* parent, float size) {
  // The ring grows from 0.4 to 1.2 at 0.3 s and settles at 1, while its alpha peaks at 0.2 s and
  // is back at 0 at 0.5 s. The marker is therefore invisible when the cast ends and can be
  // recycled without a visible cut.
  GameObject* root = Rect(name, parent, {0, 0}, {size, size});
  GameObject* ring = kit::Stretch("Ring", root->transform(), -8.0f);
  kit::Sprite(ring, "icon_hint2")->SetPreserveAspect(true);
  auto* clips = ClipPlayer(root);
  // The name comes from the view type, so PlayAnim finds the clip. Its 0.5 s also sets how long
  // the view waits before its callback.
  auto cast = kit::Clip(View::CAST_CLIP, 0.5f);
  cast->Scale("Ring", {{0.0f, {0.4f, 0.4f, 1}}, {0.3f, {1.2f, 1.2f, 1}}, {0.5f, {1, 1, 1}}},
              engine::KeyInterpolation::Smooth);
  cast->Alpha("Ring", {{0.0f, 0.0f}, {0.2f, 1.0f}, {0.5f, 0.0f}});
  clips->AddClip(cast);
  root->AddComponent<View>();
  return root;
}

}  // namespace

// Only pairs paths with functions; nothing is built yet. It has to run before one of these paths
// is loaded, as ComboBadges does with COMBO_REWARD_PATH.
void WordLinkFrameTemplates::Register() {
  engine::Resources::RegisterTemplate(CROSS_LETTER_SELECT_PATH, &BuildCrossLetterSelect);
  engine::Resources::RegisterTemplate(CROSS_LETTER_TARGET_PATH, &BuildCrossLetterTarget);
  engine::Resources::RegisterTemplate(CROSS_LETTER_FLY_PATH, &BuildCrossLetterFly);
  engine::Resources::RegisterTemplate(CROSS_HINT1_PATH, &BuildCrossHint1);
  engine::Resources::RegisterTemplate(CROSS_HINT2_PATH, &BuildCrossHint2);
  engine::Resources::RegisterTemplate(CROSS_HINT3_PATH, &BuildCrossHint3);
  engine::Resources::RegisterTemplate(CONNECT_LETTER_SELECT_PATH, &BuildConnectLetterSelect);
  engine::Resources::RegisterTemplate(CONNECT_LETTER_TARGET_PATH, &BuildConnectLetterTarget);
  engine::Resources::RegisterTemplate(CONNECT_LETTER_FLY_PATH, &BuildConnectLetterFly);
  engine::Resources::RegisterTemplate(CONNECT_HINT1_PATH, &BuildConnectHint1);
  engine::Resources::RegisterTemplate(CONNECT_HINT2_PATH, &BuildConnectHint2);
  engine::Resources::RegisterTemplate(CONNECT_HINT3_PATH, &BuildConnectHint3);
  engine::Resources::RegisterTemplate(STAR_PATH, &BuildStar);
  engine::Resources::RegisterTemplate(COMBO_REWARD_PATH, &BuildComboReward);
}

// ---- the screens' parts ----

SelectAreaView* WordLinkFrameTemplates::LetterWheel(Transform* parent, Vector2 position) {
  GameObject* root = Rect("SelectArea", parent, position, {WHEEL_SIZE, WHEEL_SIZE});
  // The disc is the raycast target of every touch on the wheel; nothing under it takes touches.
  kit::Sprite(root, "wheel_disc", kit::Color{}, true);
  // A parent without size or offset. The link line and the touch marker both hang below it and so
  // share one local space, which lets the same coordinates serve both.
  GameObject* content = Rect("Content", root->transform(), {0, 0}, {0, 0});
  GameObject* lineGo = Rect("LinkLine", content->transform(), {0, 0}, {0, 0});
  auto* line = lineGo->AddComponent<engine::UIPolyline>();
  line->SetLineWidth(18.0f);
  // Created after the line, so the marker is drawn on top of it.
  GameObject* marker = Rect("TouchPoint", content->transform(), {0, 0}, {44, 44});
  kit::Sprite(marker, "particle_dot", kit::Theme::Get().color("cream", 0.9f));
  auto* wheel = root->AddComponent<SelectAreaView>();
  // The view gets the parts it works with here; the letters are not made by this builder.
  wheel->content = content->transformAs<engine::RectTransform>();
  wheel->linkLine = line;
  wheel->touchPointTrans = marker->transformAs<engine::RectTransform>();
  return wheel;
}

ScreenEdgeEncourageDisplay* WordLinkFrameTemplates::EdgeGlow(Transform* screenRoot) {
  // 1180 by 2020, so the glow reaches 50 units past a 1080 by 1920 area on each side.
  GameObject* root = Rect("ScreenEdgeEncourage", screenRoot, {0, 0}, {1080 + 100, 1920 + 100});
  // The glow lies over the whole screen, so it must let touches through to what is beneath.
  root->AddComponent<engine::CanvasGroup>()->SetBlocksRaycasts(false);
  // One colour per level, read by levelIndex; a fourth level would need an entry here and higher
  // loop bounds below.
  const char* colours[] = {"goldLight", "sunLight", "berryLight"};
  auto* display = root->AddComponent<ScreenEdgeEncourageDisplay>();
  auto* clips = ClipPlayer(root);
  display->anim = clips;
  // Three rims of growing width, one per level; each clip switches on its rims and breathes.
  for (int levelIndex = 0; levelIndex < 3; ++levelIndex) {
    // Gives widths of 18, 32 and 46 for the three levels.
    const float width = 18.0f + 14.0f * levelIndex;
    const std::string rim = "Rim" + std::to_string(levelIndex);
    GameObject* rimGo = kit::Stretch(rim, root->transform());
    const kit::Color c = kit::Theme::Get().color(colours[levelIndex], 0.55f);
    // The offset is half the width, inwards from the edge: for width 18 it is -9 at the top and 9
    // at the bottom, so the whole band lies inside.
    GameObject* top = kit::Band("Top", rimGo->transform(), 1.0f, -width / 2, width);
    kit::Sprite(top, "particle_dot", c);
    GameObject* bottom = kit::Band("Bottom", rimGo->transform(), 0.0f, width / 2, width);
    kit::Sprite(bottom, "particle_dot", c);
    // The side edges are not named in the clip's alpha tracks, so they hold a steady 0.55 while
    // top and bottom breathe.
    for (float side : {-1.0f, 1.0f}) {
      GameObject* edge = kit::Pinned(side < 0 ? "Left" : "Right", rimGo->transform(), {side < 0 ? 0.0f : 1.0f, 0.5f},
                                     {0, 0}, {width, 1920});
      kit::Sprite(edge, "particle_dot", c);
    }
    rimGo->SetActive(false);
    // Pushed in level order, so index 0 is the rim of level 1.
    display->encourageGos.emplace_back(rimGo);
    // Clip names count from 1 while the rims count from 0: levelIndex 0 makes the prefix followed
    // by 1, which goes with Rim0.
    auto clip = kit::Clip(std::string(ScreenEdgeEncourageDisplay::CLIP_PREFIX) + std::to_string(levelIndex + 1), 1.2f);
    // Each clip sets all three rims, on or off, so a change of level needs no clean-up. The clip
    // of level 2 shows Rim0 and Rim1 and hides Rim2, even if level 3 ran before.
    for (int shown = 0; shown < 3; ++shown) {
      clip->Active("Rim" + std::to_string(shown), {{0.0f, shown <= levelIndex}});
    }
    // The first and last keys are equal, so the loop has no jump, and 0.55 is also the alpha the
    // rim was coloured with. Only the level's own rim breathes; the narrower ones below it stay as
    // they are.
    clip->Alpha(rim + "/Top", {{0.0f, 0.55f}, {0.6f, 1.0f}, {1.2f, 0.55f}}, engine::KeyInterpolation::Smooth);
    clip->Alpha(rim + "/Bottom", {{0.0f, 0.55f}, {0.6f, 1.0f}, {1.2f, 0.55f}}, engine::KeyInterpolation::Smooth);
    clips->AddClip(clip)->wrapMode = engine::WrapMode::Loop;
  }
  return display;
}

// The badge template is loaded while the display is built, so Register must have run by then. The
// root doubles as the parent for badges, and its group keeps them from taking touches.
ComboRewardDisplay* WordLinkFrameTemplates::ComboBadges(Transform* parent, Vector2 position) {
  GameObject* root = Rect("ComboRewards", parent, position, {200, 200});
  root->AddComponent<engine::CanvasGroup>()->SetBlocksRaycasts(false);
  auto* display = root->AddComponent<ComboRewardDisplay>();
  display->rewardTemp = engine::Resources::Load(COMBO_REWARD_PATH);
  display->rewardParent = root->transformAs<engine::RectTransform>();
  return display;
}

// ---- pooled views ----

GameObject* WordLinkFrameTemplates::BuildCrossLetterSelect(Transform* parent) {
  // The name also becomes the front part of the clip names, so changing it renames the select and
  // unselect clips.
  return WheelLetter<CrossLetterSelectView>("CrossLetterSelectView", parent);
}

GameObject* WordLinkFrameTemplates::BuildConnectLetterSelect(Transform* parent) {
  return WheelLetter<ConnectLetterSelectView>("ConnectLetterSelectView", parent);
}

GameObject* WordLinkFrameTemplates::BuildCrossLetterTarget(Transform* parent) {
  const Vector2 size{CROSS_CELL, CROSS_CELL};
  GameObject* cell = Rect("CrossLetterTargetView", parent, {0, 0}, size);
  // The cell's own object takes the taps, so a tap finds the view; nothing below takes them.
  kit::Fill(cell, "white", 0.0f, true);
  // This group sits on the cell itself, so its alpha covers everything inside, coin and effects
  // included.
  auto* cellGroup = cell->AddComponent<engine::CanvasGroup>();
  // Tweens and clips move and scale Root, not the cell. The cell keeps its place on the board, and
  // Root can always be put back to position 0 and scale 1.
  GameObject* root = Rect("Root", cell->transform(), {0, 0}, size);

  GameObject* empty = kit::Stretch("Empty", root->transform(), 4.0f);
  engine::Image* emptyBg = kit::Sprite(empty, "cell");
  // The hint is a child of Empty, so it is seen only while the empty part is on.
  engine::Text* hint = kit::Label(Rect("Hint", empty->transform(), {0, 2}, size * 0.8f), "blockLetter", "", "ink");
  hint->SetFontSize(64);

  // Comes after Empty under Root and so covers it; that is why BeSpelled can leave the empty part
  // switched on. It has its own group, so the fill-in can fade background and letter together.
  GameObject* filled = kit::Stretch("Filled", root->transform(), 4.0f);
  auto* filledGroup = filled->AddComponent<engine::CanvasGroup>();
  engine::Image* filledBg = kit::Sprite(filled, "cell_filled");
  engine::Text* letter =
      kit::Label(Rect("Letter", filled->transform(), {0, 2}, size * 0.8f), "blockLetter", "", "white");
  letter->SetFontSize(64);
  filled->SetActive(false);

  GameObject* border = kit::Stretch("HintBorder", root->transform(), -2.0f);
  engine::Image* borderImg = kit::Sprite(border, "answer_row");
  border->SetActive(false);

  // Offset 34 to the right and 34 down from the centre, in the lower right part of the square.
  GameObject* coin = Rect("Coin", root->transform(), {34, -34}, {48, 48});
  engine::Image* coinImg = kit::Sprite(coin, "icon_coin");
  // The coin has a player of its own, because PlayCoinAnim starts the clip on the coin's object.
  // The empty path in the clip names that same object.
  auto* coinClips = ClipPlayer(coin);
  auto pulse = kit::Clip(CrossLetterTargetView::COIN_CLIP, 0.4f);
  pulse->Scale("", {{0.0f, {1, 1, 1}}, {0.2f, {1.35f, 1.35f, 1}}, {0.4f, {1, 1, 1}}}, engine::KeyInterpolation::Smooth);
  coinClips->AddClip(pulse);
  coin->SetActive(false);

  // The effects for the last answer and for Hint2 loop until they are hidden; the burst for a
  // right letter runs once. All three wait switched off for the view to start them.
  engine::ParticleSystem* lastPs = Sparkle(Rect("LastSparkle", root->transform(), {0, 0}, size), "goldLight", true);
  engine::ParticleSystem* hint2Ps = Sparkle(Rect("Hint2Select", root->transform(), {0, 0}, size), "grapeLight", true);
  engine::ParticleSystem* rightPs = Sparkle(Rect("RightBurst", root->transform(), {0, 0}, size), "goldLight", false);
  GameObject* extra = Rect("Extra", root->transform(), {0, 0}, size);

  // The exit clip: the cell drops away and fades.
  auto* clips = ClipPlayer(cell);
  // Ends with Root at 0.2 and the cell's alpha at 0. ResetAnimState restores both, so it has to
  // run before the square is shown again.
  auto exit = kit::Clip("CrossLetterTarget_exit", 0.3f);
  exit->Scale("Root", {{0.0f, {1, 1, 1}}, {0.3f, {0.2f, 0.2f, 1}}}, engine::KeyInterpolation::Smooth);
  exit->Alpha("", {{0.0f, 1.0f}, {0.3f, 0.0f}});
  clips->SetClip(exit);

  // The view checks its Refs before use, so a line left out here raises no error: the part just
  // does not react. A new Ref in the view needs its line in this block.
  auto* view = cell->AddComponent<CrossLetterTargetView>();
  view->root = root->transformAs<engine::RectTransform>();
  view->emptyRoot = empty;
  view->filledRoot = filled;
  view->filledGroup = filledGroup;
  view->cellGroup = cellGroup;
  view->emptyBgImg = emptyBg;
  view->filledBgImg = filledBg;
  view->hintText = hint;
  view->letterText = letter;
  view->coinImg = coinImg;
  view->hintBorderImg = borderImg;
  view->hintPs = lastPs;
  view->hint2SelectPartical = hint2Ps;
  view->onRightParticle = rightPs;
  view->extraRoot = extra->transform();
  return cell;
}

GameObject* WordLinkFrameTemplates::BuildConnectLetterTarget(Transform* parent) {
  const Vector2 size{CONNECT_SLOT, CONNECT_SLOT};
  GameObject* slot = Rect("ConnectLetterTargetView", parent, {0, 0}, size);
  // A clear fill on the slot's own object receives the taps, so a tap leads straight to the view.
  kit::Fill(slot, "white", 0.0f, true);
  GameObject* root = Rect("Root", slot->transform(), {0, 0}, size);
  engine::Image* tray = kit::Sprite(kit::Stretch("Tray", root->transform(), 8.0f), "cell");

  // Here the hint hangs under Root and not under the tray, so it is switched on its own. It starts
  // off, as IsHintShown reads this active flag.
  GameObject* hint = Rect("Hint", root->transform(), {0, 4}, size * 0.8f);
  auto* hintGroup = hint->AddComponent<engine::CanvasGroup>();
  engine::Text* hintText = kit::Label(hint, "blockLetter", "", "ink");
  hintText->SetFontSize(110);
  hint->SetActive(false);

  // Follows Hint under Root and so covers the hint letter once the slot is spelled. It must start
  // off too, because IsSpelledShown reads its active flag.
  GameObject* block = kit::Stretch("Block", root->transform(), 8.0f);
  engine::Image* blockImg = kit::Sprite(block, "cell_filled");
  engine::Text* value = kit::Label(Rect("Letter", block->transform(), {0, 4}, size * 0.8f), "blockLetter", "", "white");
  value->SetFontSize(110);
  block->SetActive(false);

  engine::ParticleSystem* hint2Ps = Sparkle(Rect("Hint2Select", root->transform(), {0, 0}, size), "grapeLight", true);

  auto* clips = ClipPlayer(slot);
  // A clip without length and with a single key: playing it just sets Root to scale 1. Create asks
  // for it by the suffix _reset, so the end of the name must stay.
  auto reset = kit::Clip("ConnectLetterTarget_reset", 0.0f);
  reset->Scale("Root", {{0.0f, {1, 1, 1}}});
  clips->AddClip(reset);
  // Played by DoRightAnim through the suffix _right. Root swells to 1.12 at 0.12 s and is back at
  // 1 at 0.3 s. It does not touch Block, whose scale belongs to the view's tween.
  auto right = kit::Clip("ConnectLetterTarget_right", 0.3f);
  right->Scale("Root", {{0.0f, {1, 1, 1}}, {0.12f, {1.12f, 1.12f, 1}}, {0.3f, {1, 1, 1}}},
               engine::KeyInterpolation::Smooth);
  clips->AddClip(right);

  auto* view = slot->AddComponent<ConnectLetterTargetView>();
  view->root = root->transformAs<engine::RectTransform>();
  view->letterTray = tray;
  view->hintLetterValue = hintText;
  view->hintGroup = hintGroup;
  view->letterBlock = blockImg;
  view->letterValue = value;
  view->hint2SelectPartical = hint2Ps;
  return slot;
}

GameObject* WordLinkFrameTemplates::BuildCrossLetterFly(Transform* parent) {
  // Uses the sprite, font size 64 and white letter of the filled square, so a landing letter looks
  // like the one it turns into. Change both together.
  return FlyLetter<CrossLetterFlyView>("CrossLetterFlyView", parent, "cell_filled", {CROSS_CELL, CROSS_CELL}, 64,
                                       "white");
}

GameObject* WordLinkFrameTemplates::BuildConnectLetterFly(Transform* parent) {
  // Matches the slot's block in the same way, with font size 110.
  return FlyLetter<ConnectLetterFlyView>("ConnectLetterFlyView", parent, "cell_filled", {CONNECT_SLOT, CONNECT_SLOT},
                                         110, "white");
}

GameObject* WordLinkFrameTemplates::BuildCrossHint1(Transform* parent) {
  // The shared flyer brings icon and motion parts; the added component makes the object a
  // CrossHint1View, which the typed Create needs.
  GameObject* root = PuzzleFrameTemplates::HintFlyer("CrossHint1View", parent, "icon_hint1");
  root->AddComponent<CrossHint1View>();
  return root;
}

GameObject* WordLinkFrameTemplates::BuildConnectHint1(Transform* parent) {
  GameObject* root = PuzzleFrameTemplates::HintFlyer("ConnectHint1View", parent, "icon_hint1");
  root->AddComponent<ConnectHint1View>();
  return root;
}

GameObject* WordLinkFrameTemplates::BuildCrossHint2(Transform* parent) {
  // As large as a square of the board; the scale given to Create is applied on top of that.
  return Hint2Marker<CrossHint2View>("CrossHint2View", parent, CROSS_CELL);
}

GameObject* WordLinkFrameTemplates::BuildConnectHint2(Transform* parent) {
  // Same marker and clip as for Cross, only in the size of a Connect slot.
  return Hint2Marker<ConnectHint2View>("ConnectHint2View", parent, CONNECT_SLOT);
}

GameObject* WordLinkFrameTemplates::BuildCrossHint3(Transform* parent) {
  return Hint3Flyer<CrossHint3View>("CrossHint3View", parent);
}

GameObject* WordLinkFrameTemplates::BuildConnectHint3(Transform* parent) {
  return Hint3Flyer<ConnectHint3View>("ConnectHint3View", parent);
}

GameObject* WordLinkFrameTemplates::BuildStar(Transform* parent) {
  GameObject* root = Rect("StarView", parent, {0, 0}, {64, 64});
  engine::Image* image = kit::Sprite(root, "star_1");
  image->SetPreserveAspect(true);
  // The trail loops during the flight and the burst runs once at the end. Both start switched off.
  engine::ParticleSystem* trail = Sparkle(Rect("Trail", root->transform(), {0, 0}, {40, 40}), "goldLight", true);
  engine::ParticleSystem* burst = Sparkle(Rect("Burst", root->transform(), {0, 0}, {64, 64}), "goldLight", false);
  auto* clips = ClipPlayer(root);
  // Swells to 1.6 at 0.15 s and shrinks to 0 at 0.3 s. Trail and burst are children of the scaled
  // object, and the scale has to return to 1 before the star can be seen again.
  auto pop = kit::Clip("StarView_explode", 0.3f);
  pop->Scale("", {{0.0f, {1, 1, 1}}, {0.15f, {1.6f, 1.6f, 1}}, {0.3f, {0.0f, 0.0f, 1}}});
  clips->SetClip(pop);
  auto* star = root->AddComponent<StarView>();
  star->image = image;
  star->flyPsGo = trail;
  star->explodePsGo = burst;
  return root;
}

GameObject* WordLinkFrameTemplates::BuildComboReward(Transform* parent) {
  GameObject* root = Rect("ComboReward", parent, {0, 0}, {200, 200});
  // Flower holds the icon on a level of its own, so the view can handle the flower as a whole
  // while the icon turns inside it.
  GameObject* flower = Rect("Flower", root->transform(), {0, 20}, {120, 120});
  GameObject* icon = kit::Stretch("Icon", flower->transform());
  kit::Sprite(icon, "combo_flower")->SetPreserveAspect(true);
  // A second player on the icon lets the swing run at the same time as the open clip on the root.
  // It turns from -12 to 12 degrees and ends upright at 0.
  auto* iconClips = ClipPlayer(icon);
  auto spin = kit::Clip("ComboReward_icon", 0.6f);
  spin->RotationZ("", {{0.0f, -12.0f}, {0.3f, 12.0f}, {0.6f, 0.0f}}, engine::KeyInterpolation::Smooth);
  iconClips->SetClip(spin);
  engine::Text* points = kit::Label(Rect("Points", root->transform(), {0, -64}, {180, 60}), "counter", "", "gold");

  auto* clips = ClipPlayer(root);
  // Opening starts from its own first key, 0.3, so it also works on a badge that the close clip
  // left at scale 0. It passes 1.15 at 0.25 s before it settles at 1.
  auto open = kit::Clip(ComboReward::OPEN_CLIP, 0.35f);
  open->Scale("", {{0.0f, {0.3f, 0.3f, 1}}, {0.25f, {1.15f, 1.15f, 1}}, {0.35f, {1, 1, 1}}},
              engine::KeyInterpolation::Smooth);
  clips->AddClip(open);
  // Ends at scale 0, so the badge is out of sight before its object is removed or used again.
  auto close = kit::Clip(ComboReward::CLOSE_CLIP, 0.25f);
  close->Scale("", {{0.0f, {1, 1, 1}}, {0.25f, {0.0f, 0.0f, 1}}});
  clips->AddClip(close);

  // Added last, when every part it points to exists. The clip names above come from this class, so
  // the view and its clips stay in step.
  auto* reward = root->AddComponent<ComboReward>();
  reward->comboGo = flower;
  reward->iconTrans = icon->transformAs<engine::RectTransform>();
  reward->pointsText = points;
  return root;
}
