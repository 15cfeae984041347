#pragma once

#include <functional>

#include "core/component_base.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/task.h"
#include "screens/base/base_flyable_view.h"

namespace engine {
class GameObject;
class ParticleSystem;
class RectTransform;
}  // namespace engine

// The flyer that carries a revealed letter from the Hint1 button to its slot (pool kind
// SpellHint1View).
class SpellHint1View : public BaseFlyableView {
 public:
  static SpellHint1View* Create(engine::RectTransform* parent, engine::Vector3 worldPosition);
  void Recycle();
};

// The bomb that Hint1 throws at each unneeded tile (pool kind SpellHint2View).
class SpellHint2View : public BaseFlyableView {
 public:
  static SpellHint2View* Create(engine::RectTransform* parent, engine::Vector3 worldPosition);
  void Recycle();
};

// The in-place effect of a Hint2 reveal on its slot (pool kind SpellHint3View).
//
// Lifetime: the wait for the clip's end belongs to this object; Recycle stops it, so a returned
// effect never calls back.
class SpellHint3View : public ComponentBase {
 public:
  static constexpr const char* CAST_ANIM = "anim_spell_hint3_cast";

  // Under `parent` (not keeping its world position) at local scale `scale`, then moved to
  // `worldPosition`; none without the kind.
  static SpellHint3View* Create(engine::RectTransform* parent, engine::Vector3 worldPosition, float scale);
  // Plays the cast clip and calls back after its length (next frame without one).
  void PlayAnim(std::function<void()> onComplete);
  void Recycle();

 private:
  engine::TaskHandle castWait_;
};

// The trail that flies from the target row to the extra-word button, and its burst there (pool kind
// SpellExtraFly).
class ExtraFlyView : public ComponentBase {
 public:
  engine::Ref<engine::ParticleSystem> flyPs;
  engine::Ref<engine::ParticleSystem> explodePs;
};
