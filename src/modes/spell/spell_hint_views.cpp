/*
 * Fetches, places, plays and returns the three pooled hint effects. The two flyers pass their pool
 * kind to the shared flyable base, and Create and Recycle must name the same kind. The in-place
 * effect does this work itself: Create, then PlayAnim, then Recycle, which also cancels the
 * pending callback.
 */
#include "modes/spell/spell_hint_views.h"

#include <utility>

#include "core/game_utils.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/ui/rect_transform.h"
#include "runtime/reusable_game_object_manager.h"

SpellHint1View* SpellHint1View::Create(engine::RectTransform* parent, engine::Vector3 worldPosition) {
  return BaseFlyableView::Create<SpellHint1View>(ReusableGameObjectType::SpellHint1View, parent, worldPosition);
}

void SpellHint1View::Recycle() { BaseFlyableView::Recycle(ReusableGameObjectType::SpellHint1View); }

SpellHint2View* SpellHint2View::Create(engine::RectTransform* parent, engine::Vector3 worldPosition) {
  return BaseFlyableView::Create<SpellHint2View>(ReusableGameObjectType::SpellHint2View, parent, worldPosition);
}

void SpellHint2View::Recycle() { BaseFlyableView::Recycle(ReusableGameObjectType::SpellHint2View); }

// Returns null when there is no pool, nothing was fetched or the object lacks the component, so
// callers must check.
SpellHint3View* SpellHint3View::Create(engine::RectTransform* parent, engine::Vector3 worldPosition, float scale) {
  ReusableGameObjectManager* pool = ReusableGameObjectManager::Instance();
  engine::GameObject* go = pool ? pool->Fetch(ReusableGameObjectType::SpellHint3View, 0) : nullptr;
  auto* view = go ? go->GetComponent<SpellHint3View>() : nullptr;
  if (!view) return nullptr;
  engine::Transform* t = go->transform();
  t->SetParent(parent, false);
  t->SetLocalScale({scale, scale, 1});
  t->SetLocalRotationZ(0.0f);
  // The world position comes last, because changing the parent afterwards without keeping it would
  // move the effect.
  t->SetPosition(worldPosition);
  return view;
}

void SpellHint3View::PlayAnim(std::function<void()> onComplete) {
  const float length = GameUtils::PlayAnim(gameObject(), CAST_ANIM);
  // Cancelling the earlier wait means a replay calls back only for the newest call.
  castWait_.Cancel();
  castWait_ = Delay(length, [done = std::move(onComplete)] {
    if (done) done();
  });
}

void SpellHint3View::Recycle() {
  StopAllCoroutines();
  castWait_ = engine::TaskHandle();
  if (auto* clips = gameObject()->GetComponent<engine::Animation>()) {
    // Rewinding and sampling before the stop writes the clip's first frame, so the object does not
    // go back to the pool in its end pose.
    clips->Rewind();
    clips->Sample();
    clips->Stop();
  }
  ReusableGameObjectManager::RecycleIfPooled(ReusableGameObjectType::SpellHint3View, gameObject(), 0);
}
