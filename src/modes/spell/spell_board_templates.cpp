/*
 * Builds the Spell board's pooled views as object trees in code. Register pairs each resource path
 * with its builder. A builder creates the objects under the given parent, adds groups, images,
 * labels, particles and clips, and for the letter views and the extra-word flyer also stores the
 * finished parts in the view component's fields. Clips reach their targets by child name ("Root",
 * "Glow"), so renaming a child means changing the clip paths with it. Parts that appear only on
 * demand are left inactive, and the views switch them on later.
 */
#include "modes/spell/spell_board_templates.h"

#include <memory>
#include <string>
#include <string_view>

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
#include "modes/spell/spell_hint_views.h"
#include "modes/spell/spell_letter_views.h"
#include "screens/stack/puzzle_frame_templates.h"

namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;
using kit::Rect;

// Autoplay is off because the views start their clips by name at a moment they choose; only the
// slot's cursor turns it back on.
engine::Animation* ClipPlayer(GameObject* go) {
  auto* player = go->AddComponent<engine::Animation>();
  player->playAutomatically = false;
  return player;
}

// With loop set, burst has no effect: the system emits 14 per second until it is switched off.
// playOnAwake stays on so that activating the object is enough to start it, which the views rely
// on; BuildExtraFly turns it off again for its two systems.
engine::ParticleSystem* Particles(GameObject* go, engine::Color colour, int burst, bool loop) {
  auto* p = go->AddComponent<engine::ParticleSystem>();
  p->SetSprite(engine::SpriteAtlas::Find("particle_dot"));
  p->startColor = colour;
  p->endColor = colour.WithAlpha(0.0f);
  p->loop = loop;
  p->duration = loop ? 1.0f : 0.2f;
  // The rate is chosen so that a one-shot emits about burst particles within its 0.2 s: a burst of
  // 12 gives a rate of 60, and 60 * 0.2 = 12.
  p->emissionRate = loop ? 14.0f : static_cast<float>(burst) * 5.0f;
  p->startLifetime = 0.6f;
  p->startSpeed = 160.0f;
  p->startSize = 18.0f;
  p->endSizeScale = 0.3f;
  p->playOnAwake = true;
  return p;
}

// The clips every letter view plays on its moving part: in, out and (tiles) dropping away.
std::shared_ptr<engine::AnimationClip> OpenClip(const std::string& path) {
  // Root grows from 0.2 past its size to 1.08 and settles at exactly 1, so the clip ends in the
  // rest pose. It is fully opaque by 0.15 s, before the overshoot peaks. At time 0 it is
  // invisible, which AppearAfter uses to hide a waiting view.
  auto clip = kit::Clip(SpellLetterSelectView::OPEN_ANIM, 0.3f);
  clip->Scale(path, {{0.0f, {0.2f, 0.2f, 1}}, {0.2f, {1.08f, 1.08f, 1}}, {0.3f, {1, 1, 1}}},
              engine::KeyInterpolation::Smooth);
  clip->Alpha(path, {{0.0f, 0.0f}, {0.15f, 1.0f}});
  return clip;
}

// Swells to 1.15 before shrinking. The last frame leaves Root at scale 0 and alpha 0, so a tile
// must go through ResetAnimState before it can be seen again.
std::shared_ptr<engine::AnimationClip> CloseClip(const std::string& path) {
  auto clip = kit::Clip(SpellLetterSelectView::CLOSE_ANIM, 0.3f);
  clip->Scale(path, {{0.0f, {1, 1, 1}}, {0.1f, {1.15f, 1.15f, 1}}, {0.3f, {0.0f, 0.0f, 1}}},
              engine::KeyInterpolation::Smooth);
  clip->Alpha(path, {{0.0f, 1.0f}, {0.3f, 0.0f}});
  return clip;
}

}  // namespace

void SpellBoardTemplates::Register() {
  engine::Resources::RegisterTemplate(SELECT_LETTER_PATH, &BuildSelectLetter);
  engine::Resources::RegisterTemplate(TARGET_LETTER_PATH, &BuildTargetLetter);
  engine::Resources::RegisterTemplate(EXTRA_FLY_PATH, &BuildExtraFly);
  engine::Resources::RegisterTemplate(HINT1_PATH, &BuildHint1);
  engine::Resources::RegisterTemplate(HINT2_PATH, &BuildHint2);
  engine::Resources::RegisterTemplate(HINT3_PATH, &BuildHint3);
}

// Two canvas groups keep two fades apart: the outer one belongs to the view's Show, the inner one
// on Root to the clips. Each can change its own alpha without overwriting the other's.
GameObject* SpellBoardTemplates::BuildSelectLetter(Transform* parent) {
  GameObject* view = Rect("SpellSelectLetterView", parent, {0, 0}, TILE_SIZE);
  auto* viewGroup = view->AddComponent<engine::CanvasGroup>();
  GameObject* root = Rect("Root", view->transform(), {0, 0}, TILE_SIZE);
  auto* rootGroup = root->AddComponent<engine::CanvasGroup>();
  // The face takes the pointer: a press finds its tile by what it hits.
  engine::Image* face = kit::Sprite(kit::Stretch("Face", root->transform()), "block_0", {}, true);
  // The label takes 80% by 70% of the tile, 120 by 112 for the 150 by 160 tile, and sits 6.4 units
  // above the centre.
  GameObject* letter =
      Rect("Letter", root->transform(), {0, TILE_SIZE.y * 0.04f}, {TILE_SIZE.x * 0.8f, TILE_SIZE.y * 0.7f});
  engine::Text* text = kit::Label(letter, "blockLetter", "", "ink");
  // The effect hangs under the view and not under Root, because BeExcluded shrinks and then
  // deactivates Root while the burst should still be seen.
  GameObject* bomb = kit::Stretch("BombEffect", view->transform(), -20.0f);
  Particles(bomb, kit::Theme::Get().color("sun"), 12, false);
  bomb->SetActive(false);

  auto* clips = ClipPlayer(view);
  clips->AddClip(OpenClip("Root"));
  clips->AddClip(CloseClip("Root"));
  // The fall of 160 units is applied to Root's local position, so the view itself keeps its place
  // on the board and ResetAnimState can undo the drop by zeroing Root.
  auto drop = kit::Clip(SpellLetterSelectView::DROP_ANIM, 0.3f);
  drop->LocalPosition("Root", {{0.0f, {0, 0, 0}}, {0.3f, {0, -160, 0}}}, engine::KeyInterpolation::Smooth);
  drop->Alpha("Root", {{0.0f, 1.0f}, {0.3f, 0.0f}});
  clips->AddClip(drop);

  auto* v = view->AddComponent<SpellLetterSelectView>();
  v->clips = clips;
  v->group = viewGroup;
  v->root = root->transformAs<engine::RectTransform>();
  v->rootGroup = rootGroup;
  v->letterText = text;
  v->bombEffect = bomb;
  v->face = face;
  return view;
}

// Filled holds only the background of a typed letter. Hint and Letter are its siblings under Root,
// so the pop in DoSpellAnim scales and fades the background without touching the text, and each
// can be switched on or off alone.
GameObject* SpellBoardTemplates::BuildTargetLetter(Transform* parent) {
  GameObject* view = Rect("SpellTargetLetterView", parent, {0, 0}, SLOT_SIZE);
  auto* viewGroup = view->AddComponent<engine::CanvasGroup>();
  GameObject* root = Rect("Root", view->transform(), {0, 0}, SLOT_SIZE);
  // First on the object, so the clips' alpha fades the whole slot.
  root->AddComponent<engine::CanvasGroup>();
  // A tap on a slot takes its letters back: the slot's own rectangle takes the pointer.
  kit::Fill(root, "white", 0.0f, true);

  GameObject* empty = kit::Stretch("Empty", root->transform());
  engine::Image* emptyBg = kit::Sprite(kit::Stretch("Bg", empty->transform()), "spell_slot_empty");
  GameObject* filled = kit::Stretch("Filled", root->transform());
  auto* filledGroup = filled->AddComponent<engine::CanvasGroup>();
  engine::Image* letterBg = kit::Sprite(kit::Stretch("Bg", filled->transform()), "cell");
  filled->SetActive(false);

  // Hint and Letter share the same rectangle, style and size, so a typed letter lands exactly
  // where the hinted one stood.
  engine::Text* hint = kit::Label(Rect("Hint", root->transform(), {0, 2}, SLOT_SIZE), "blockLetter", "", "white");
  hint->SetFontSize(64);
  hint->gameObject()->SetActive(false);
  engine::Text* letter = kit::Label(Rect("Letter", root->transform(), {0, 2}, SLOT_SIZE), "blockLetter", "", "white");
  letter->SetFontSize(64);
  // The bar lies 18 units above the slot's bottom edge: -132 * 0.5 + 18 = -48 from the centre, 56
  // wide and 8 high.
  GameObject* cursor = Rect("Cursor", root->transform(), {0, -SLOT_SIZE.y * 0.5f + 18}, {SLOT_SIZE.x * 0.5f, 8});
  kit::Fill(cursor, "cream");
  auto* blink = ClipPlayer(cursor);
  auto blinkClip = kit::Clip("cursor_blink", 0.8f);
  // The empty path targets the object that carries the player, here the cursor itself. The first
  // and last keys are equal, so the loop has no jump.
  blinkClip->Alpha("", {{0.0f, 1.0f}, {0.4f, 0.15f}, {0.8f, 1.0f}});
  blink->AddClip(blinkClip)->wrapMode = engine::WrapMode::Loop;
  // SetCursor only activates the object and never plays a clip, so the blink has to start by
  // itself.
  blink->playAutomatically = true;
  cursor->SetActive(false);

  // Both particle objects sit outside Root, so the open, close and win clips do not move or scale
  // them. They start inactive and run when the view switches them on.
  GameObject* right = kit::Stretch("RightParticle", view->transform());
  Particles(right, kit::Theme::Get().color("leafLight"), 12, false);
  right->SetActive(false);
  GameObject* select = kit::Stretch("Hint2Particle", view->transform(), -8.0f);
  Particles(select, kit::Theme::Get().color("goldLight"), 0, true);
  select->SetActive(false);
  GameObject* extra = kit::Stretch("Extra", view->transform());

  auto* clips = ClipPlayer(view);
  clips->AddClip(OpenClip("Root"));
  clips->AddClip(CloseClip("Root"));
  // Root hops 28 units up and comes back to zero, so a finished win clip leaves no offset behind.
  auto win = kit::Clip(SpellLetterTargetView::WIN_ANIM, 0.4f);
  win->LocalPosition("Root", {{0.0f, {0, 0, 0}}, {0.15f, {0, 28, 0}}, {0.4f, {0, 0, 0}}},
                     engine::KeyInterpolation::Smooth);
  clips->AddClip(win);

  auto* v = view->AddComponent<SpellLetterTargetView>();
  v->clips = clips;
  v->group = viewGroup;
  v->root = root->transformAs<engine::RectTransform>();
  v->emptyRoot = empty;
  v->filledRoot = filled;
  v->filledGroup = filledGroup;
  v->emptyBg = emptyBg;
  v->letterBg = letterBg;
  v->hintText = hint;
  v->letterText = letter;
  v->cursor = cursor;
  v->onRightParticle = right;
  v->hint2SelectPartical = select;
  v->extraRoot = extra->transform();
  return view;
}

// Neither system plays on its own here: the trail has to be started when the flight begins and the
// burst when it ends, although both objects are active from the start. The trail loops; the burst
// emits at 80 per second for 0.2 s, about 16 particles.
GameObject* SpellBoardTemplates::BuildExtraFly(Transform* parent) {
  GameObject* root = Rect("SpellExtraFly", parent, {0, 0}, {60, 60});
  GameObject* fly = kit::Stretch("Fly", root->transform());
  auto* flyPs = Particles(fly, kit::Theme::Get().color("goldLight"), 0, true);
  flyPs->playOnAwake = false;
  GameObject* burst = kit::Stretch("Explode", root->transform());
  auto* explodePs = Particles(burst, kit::Theme::Get().color("gold"), 16, false);
  explodePs->playOnAwake = false;
  auto* v = root->AddComponent<ExtraFlyView>();
  v->flyPs = flyPs;
  v->explodePs = explodePs;
  return root;
}

// The shared hint flyer supplies the objects; only the icon and the component added here differ
// between this view and the one from BuildHint2.
GameObject* SpellBoardTemplates::BuildHint1(Transform* parent) {
  GameObject* root = PuzzleFrameTemplates::HintFlyer("SpellHint1View", parent, "icon_hint1");
  root->AddComponent<SpellHint1View>();
  return root;
}

GameObject* SpellBoardTemplates::BuildHint2(Transform* parent) {
  GameObject* root = PuzzleFrameTemplates::HintFlyer("SpellHint2View", parent, "icon_bomb");
  root->AddComponent<SpellHint2View>();
  return root;
}

GameObject* SpellBoardTemplates::BuildHint3(Transform* parent) {
  GameObject* root = Rect("SpellHint3View", parent, {0, 0}, SLOT_SIZE);
  GameObject* glow = kit::Stretch("Glow", root->transform(), -24.0f);
  kit::Sprite(glow, "glow_rays", kit::Theme::Get().color("goldLight"));
  // The player must be on the same object as SpellHint3View, whose Recycle looks it up there with
  // GetComponent.
  auto* clips = ClipPlayer(root);
  auto cast = kit::Clip(SpellHint3View::CAST_ANIM, 0.6f);
  // The glow keeps growing and turns by 90 degrees while it fades in by 0.2 s and out by 0.6 s. It
  // is invisible on the last frame, so the effect can be recycled then without a visible cut.
  cast->Scale("Glow", {{0.0f, {0.3f, 0.3f, 1}}, {0.35f, {1.2f, 1.2f, 1}}, {0.6f, {1.4f, 1.4f, 1}}},
              engine::KeyInterpolation::Smooth);
  cast->Alpha("Glow", {{0.0f, 0.0f}, {0.2f, 1.0f}, {0.6f, 0.0f}});
  cast->RotationZ("Glow", {{0.0f, 0.0f}, {0.6f, 90.0f}});
  clips->AddClip(cast);
  root->AddComponent<SpellHint3View>();
  return root;
}
