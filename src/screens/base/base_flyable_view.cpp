/*
 * Takes a flyer through one use: fetched from the pool in a neutral pose, tweened to its target,
 * held while its cast clip plays, then returned. The flight is one sequence kept in flyTween and
 * the cast wait is a task kept in castWait_. Starting either again first stops its predecessor.
 */
#include "screens/base/base_flyable_view.h"

#include "core/game_utils.h"
#include "core/mono_behaviour_ext.h"
#include "engine/animation/animation.h"
#include "engine/tween/tweens.h"

namespace {
constexpr const char* kResetSuffix = "_reset";
constexpr const char* kCastSuffix = "_cast";
}  // namespace

engine::GameObject* BaseFlyableView::Fetch(ReusableGameObjectType type, engine::RectTransform* parent,
                                           engine::Vector3 worldPosition) {
  engine::GameObject* go = ReusableGameObjectManager::Instance()->Fetch(type, 0);
  if (!go) return nullptr;
  engine::Transform* t = go->transform();
  // The parent comes first, since the pose set below must hold under it; the scale is reset
  // because a previous flight leaves its end scale behind.
  t->SetParent(parent, false);
  t->SetLocalScale(engine::Vector3::One());
  t->SetLocalRotationZ(0.0f);
  t->SetPosition(worldPosition);
  return go;
}

void BaseFlyableView::Reset() { GameUtils::PlayAnimWithSuffix(gameObject(), kResetSuffix); }

void BaseFlyableView::FlyTo(float fromScale, float toScale, engine::Vector3 fromWorldPosition,
                            engine::Vector3 toWorldPosition, float duration, float delay, Action onCompleted) {
  // An earlier sequence would otherwise keep moving the same transform.
  StopFlight();
  engine::Transform* t = transform();
  t->SetPosition(fromWorldPosition);
  t->SetLocalScale({fromScale, fromScale, fromScale});

  engine::Sequence flight = engine::Tweens::CreateSequence(gameObject());
  if (delay > 0) flight.AppendInterval(delay);
  // The two easings bend the path: from (0, 0) to (100, 100), half the duration gives about (29,
  // 71).
  flight.Append(engine::Tweens::MoveX(t, toWorldPosition.x, duration).SetEase(engine::Ease::InSine));
  flight.Join(engine::Tweens::MoveY(t, toWorldPosition.y, duration).SetEase(engine::Ease::OutSine));
  flight.Join(engine::Tweens::Scale(t, toScale, duration));
  engine::Ref<BaseFlyableView> self(this);
  flight.OnComplete([self, done = std::move(onCompleted)] {
    // Cleared before the callback runs, so a new flight started from it is not wiped.
    if (BaseFlyableView* view = self.Get()) view->flyTween = engine::Tween();
    if (done) done();
  });
  flyTween = flight;
}

void BaseFlyableView::PlayAnim(Action onComplete) {
  const float length = GameUtils::PlayAnimWithSuffix(gameObject(), kCastSuffix);
  // Only the latest call's completion may run.
  MonoBehaviourExt::SafeKillCoroutine(this, castWait_);
  // A zero delay is the next frame: a flyer without a cast clip still calls back asynchronously.
  castWait_ = MonoBehaviourExt::Delay(this, length, [done = std::move(onComplete)] {
    if (done) done();
  });
}

void BaseFlyableView::Recycle(ReusableGameObjectType type) {
  StopAllCoroutines();
  castWait_ = engine::TaskHandle();
  if (auto* clips = gameObject()->GetComponent<engine::Animation>()) {
    clips->Rewind();
    clips->Sample();
    clips->Stop();
  }
  StopFlight();
  // Comes last, since the pool may hand the object out again.
  ReusableGameObjectManager::RecycleIfPooled(type, gameObject(), 0);
}

void BaseFlyableView::StopFlight() { GameUtils::SafeKillTween(flyTween, false); }
