#include "runtime/combo_element_fly_effect.h"

#include "core/game_utils.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/particles/particle_system.h"
#include "engine/tween/tweens.h"

using engine::Ease;
using engine::Tweens;

void ComboElementFlyEffect::Reset(ReusableGameObjectType poolType) {
  BaseEffect::Reset(poolType);
  if (engine::GameObject* f = flower.Get()) {
    f->SetActive(true);
    f->transform()->SetLocalRotationZ(0.0f);
    f->transform()->SetLocalScale(engine::Vector3::One());
  }
  if (auto* player = GetComponent<engine::Animation>()) player->Rewind(FLY_CLIP);
  if (engine::ParticleSystem* p = tail.Get()) p->gameObject()->SetActive(false);
  if (engine::ParticleSystem* p = explosion.Get()) p->gameObject()->SetActive(false);
}

void ComboElementFlyEffect::StartFlight(engine::Sequence sequence, float fromScale, engine::Vector3 from, float delay,
                                        Callback onFlyStart, Callback onComplete) {
  transform()->SetPosition(from);
  transform()->SetLocalScale({fromScale, fromScale, 1.0f});
  if (delay > 0.0f) sequence.PrependInterval(delay);
  sequence.InsertCallback(delay > 0.0f ? delay : 0.0f, [onFlyStart] {
    if (onFlyStart) onFlyStart();
  });
  sequence.OnComplete([onComplete] {
    if (onComplete) onComplete();
  });
  flight = sequence;
}

void ComboElementFlyEffect::Fly1(float fromScale, float maxScale, float toScale, engine::Vector3 from,
                                 engine::Vector3 to, float delay, float duration, Callback onFlyStart,
                                 Callback onComplete) {
  flight.Kill();
  transform()->SetPosition(from);
  engine::Transform* t = transform();
  const float half = duration / 2.0f;
  engine::Sequence s = Tweens::CreateSequence(this);
  s.Append(Tweens::MoveX(t, from.x - 0.3f * (to.x - from.x), half).SetEase(Ease::OutSine));
  s.Append(Tweens::MoveX(t, to.x, half).SetEase(Ease::InSine));
  s.Insert(0.0f, Tweens::MoveY(t, to.y, duration).SetEase(Ease::OutSine));
  s.Insert(0.0f, Tweens::Scale(t, maxScale, half).SetEase(Ease::OutSine));
  s.Insert(half, Tweens::Scale(t, toScale, half).SetEase(Ease::InSine));
  StartFlight(s, fromScale, from, delay, std::move(onFlyStart), std::move(onComplete));
}

void ComboElementFlyEffect::Fly2(float fromScale, float maxScale, float toScale, engine::Vector3 from,
                                 engine::Vector3 to, float delay, float duration, Callback onFlyStart,
                                 Callback onComplete) {
  flight.Kill();
  transform()->SetPosition(from);
  engine::Transform* t = transform();
  const float half = duration / 2.0f;
  engine::Sequence s = Tweens::CreateSequence(this);
  s.Append(Tweens::MoveX(t, to.x + 0.05f * (to.x - from.x), 0.7f * duration).SetEase(Ease::OutSine));
  s.Append(Tweens::MoveX(t, to.x, 0.3f * duration).SetEase(Ease::InSine));
  s.Insert(0.0f, Tweens::MoveY(t, to.y, 1.05f * duration).SetEase(Ease::InSine));
  s.Insert(0.0f, Tweens::Scale(t, maxScale, half).SetEase(Ease::OutSine));
  s.Insert(half, Tweens::Scale(t, toScale, half).SetEase(Ease::InSine));
  StartFlight(s, fromScale, from, delay, std::move(onFlyStart), std::move(onComplete));
}

void ComboElementFlyEffect::PlayFlyAnim() {
  GameUtils::PlayAnim(gameObject(), FLY_CLIP);
  if (engine::ParticleSystem* p = tail.Get()) {
    p->gameObject()->SetActive(true);
    p->Clear();
    p->Play();
  }
  if (engine::ParticleSystem* p = explosion.Get()) p->gameObject()->SetActive(false);
}

void ComboElementFlyEffect::PlayExplodeAnim() {
  if (engine::GameObject* f = flower.Get()) f->SetActive(false);
  if (engine::ParticleSystem* p = tail.Get()) p->Stop();
  if (engine::ParticleSystem* p = explosion.Get()) {
    p->gameObject()->SetActive(true);
    p->Clear();
    p->Play();
  }
}

void ComboElementFlyEffect::Recycle() {
  StopAllCoroutines();
  flight.Kill();
  if (auto* player = GetComponent<engine::Animation>()) player->Stop();
  BaseEffect::Recycle();
}
