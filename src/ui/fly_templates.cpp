/*
 * Builds the templates of the flying rewards from one table and ties each to the object pool.
 * Register stores a builder under the kind's path and, if the pool exists, loads that path and
 * configures the pool with it. RegisterPools walks the same table and loads the same paths, so it
 * relies on Register having run before it.
 */
#include "ui/fly_templates.h"

#include <string>

#include "core/template_kit.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/image.h"
#include "runtime/reusable_game_object_manager.h"
#include "runtime/reusable_game_object_type.h"
#include "ui/hint_fly_view.h"

namespace {

using engine::GameObject;
using Kind = ReusableGameObjectType;

// One row per flying kind. `hint` picks the layered build with glow, face and clip; the other
// kinds are a single sprite on the root.
struct Flyer {
  Kind kind;
  const char* sprite;
  float size;
  bool hint;
  // Copies the pool makes at start-up: as many as one payout flies at once.
  int initCount;
};

constexpr Flyer FLYERS[] = {
    {Kind::CoinFly, "icon_coin", 84, false, 16},       {Kind::EnergyFly, "icon_energy", 112, false, 1},
    {Kind::LetterCoinFly, "icon_coin", 72, false, 10}, {Kind::Hint1Fly, "icon_hint1", 120, true, 1},
    {Kind::Hint2Fly, "icon_hint2", 120, true, 1},      {Kind::Hint3Fly, "icon_hint3", 120, true, 1},
};

// Registering and loading both take the path from here, which keeps the two in agreement.
std::string PathOf(Kind kind) { return std::string("Prefabs/Fly/") + ToString(kind); }

GameObject* Build(const Flyer& flyer, engine::Transform* parent) {
  GameObject* root = kit::Rect(ToString(flyer.kind), parent, {0, 0}, {flyer.size, flyer.size});
  if (!flyer.hint) {
    kit::Sprite(root, flyer.sprite)->SetPreserveAspect(true);
    return root;
  }
  // The root stays inactive until the clip is added and the view's fields are set, so the hint
  // does not become active half wired.
  root->SetActive(false);
  // The glow is half as large again as the face: 180 for a size of 120.
  GameObject* glow = kit::Rect("Glow", root->transform(), {0, 0}, {flyer.size * 1.5f, flyer.size * 1.5f});
  kit::Sprite(glow, "button_round_orange", kit::Theme::Get().color("sunLight", 0.45f));
  GameObject* face = kit::Rect("Face", root->transform(), {0, 0}, {flyer.size, flyer.size});
  engine::Image* image = kit::Sprite(face, flyer.sprite);
  image->SetPreserveAspect(true);
  auto* clips = root->AddComponent<engine::Animation>();
  auto appear = kit::Clip("Ani-Shop-Hint", 0.3f);
  // The face grows from 0.4 to 1.15 at 0.2 s and settles at 1 at 0.3 s, the clip's length. The
  // track finds its target by the child name "Face", so renaming that child means changing it here
  // too; the glow is a sibling and keeps its scale.
  appear->Scale("Face", {{0.0f, {0.4f, 0.4f, 1}}, {0.2f, {1.15f, 1.15f, 1}}, {0.3f, {1, 1, 1}}});
  clips->AddClip(appear);
  auto* view = root->AddComponent<HintFlyView>();
  view->effectGo = glow;
  view->bgImg = image;
  root->SetActive(true);
  return root;
}

}  // namespace

void FlyTemplates::Register() {
  ReusableGameObjectManager* pool = ReusableGameObjectManager::Instance();
  for (const Flyer& flyer : FLYERS) {
    // The builder captures its own copy of the row, so it needs nothing from this loop when it is
    // called later.
    engine::Resources::RegisterTemplate(PathOf(flyer.kind),
                                        [flyer](engine::Transform* parent) { return Build(flyer, parent); });
    if (pool) pool->Configure(flyer.kind, engine::Resources::Load(PathOf(flyer.kind)), flyer.initCount);
  }
}

void FlyTemplates::RegisterPools() {
  ReusableGameObjectManager* pool = ReusableGameObjectManager::Instance();
  if (!pool) return;
  for (const Flyer& flyer : FLYERS) pool->RegisterReusable(flyer.kind, 0, engine::Resources::Load(PathOf(flyer.kind)));
}
