/*
 * Plays a pooled effect once and hands it back after the length its animation reports.
 */
#include "runtime/base_effect.h"

#include "core/game_utils.h"
#include "engine/game_object.h"
#include "runtime/reusable_game_object_manager.h"

void BaseEffect::Reset(ReusableGameObjectType poolType) { type = poolType; }

void BaseEffect::Play(engine::Transform* parent, engine::Vector3 position) {
  transform()->SetParent(parent, false);
  transform()->SetPosition(position);
  const float length = GameUtils::PlayDefaultAnim(gameObject());
  Delay(length, [this] { Recycle(); });
}

void BaseEffect::Recycle() {
  // An early Recycle must drop the pending delayed one, or that would later return a copy already
  // in use again.
  StopAllCoroutines();
  if (ReusableGameObjectManager* pool = ReusableGameObjectManager::Instance()) {
    pool->Recycle(type, gameObject(), 0);
  } else {
    engine::Destroy(gameObject());
  }
}
