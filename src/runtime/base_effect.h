#pragma once

#include "core/mono_behaviour_base.h"
#include "engine/math.h"
#include "runtime/reusable_game_object_type.h"

namespace engine {
class Transform;
}

// The component on every pooled effect copy: it remembers the pool kind it was fetched under, plays
// its default clip at a place and goes back to the pool when the clip ends. The pending return is
// the copy's own delayed call, so it dies with the copy.
class BaseEffect : public MonoBehaviourBase {
 public:
  ReusableGameObjectType type = ReusableGameObjectType::None;

  virtual void Reset(ReusableGameObjectType poolType);
  // Under `parent`, at the world position.
  virtual void Play(engine::Transform* parent, engine::Vector3 position);
  // Back to the pool under `type`, sub-type 0.
  virtual void Recycle();
};
