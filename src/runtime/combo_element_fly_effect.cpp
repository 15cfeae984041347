/*
 * Moves a pooled effect along a curved path while its flower grows and shrinks, and switches its
 * particle systems on and off. Fly1 and Fly2 only pick the numbers of a shape; FlyShape turns them
 * into tweens and StartFlight adds the delay and callbacks and keeps the sequence in `flight`. The
 * flying and exploding looks are separate from the movement, so the caller has to start them
 * itself. Reset prepares a copy for use, and Recycle ends whatever still drives it.
 */
#include "runtime/combo_element_fly_effect.h"

#include "core/game_utils.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/particles/particle_system.h"
#include "engine/tween/tweens.h"

using engine::Ease;
using engine::Tweens;

// Undoes what an earlier use left on the copy: PlayExplodeAnim hides the flower, the clip turns it
// and a flight changes its scale.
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
  // Position and scale are set before the delay runs, so the effect already waits at its start in
  // its first size.
  transform()->SetPosition(from);
  SetScale(fromScale);
  // The wait goes in front of the tweens already in the sequence, and the callback is then placed
  // at its end. With a delay of 0.2 both the movement and onFlyStart begin at 0.2.
  if (delay > 0.0f) sequence.PrependInterval(delay);
  sequence.InsertCallback(delay > 0.0f ? delay : 0.0f, [onFlyStart] {
    if (onFlyStart) onFlyStart();
  });
  sequence.OnComplete([onComplete] {
    if (onComplete) onComplete();
  });
  flight = sequence;
}

// Both flight shapes: x in two legs (out-sine then in-sine) through `turnX`, the first leg taking
// `firstLeg` of the duration; y on its own easing over `yLength` x duration; the scale up to its
// peak in the first half and down in the second.
void ComboElementFlyEffect::FlyShape(const Shape& shape, float fromScale, float maxScale, float toScale,
                                     engine::Vector3 from, engine::Vector3 to, float delay, float duration,
                                     Callback onFlyStart, Callback onComplete) {
  // An earlier flight has to end first, or two sequences would move the same transform.
  flight.Kill();
  transform()->SetPosition(from);
  engine::Transform* t = transform();
  const float half = duration / 2.0f;
  // With from.x = 0 and to.x = 100, Fly1 (turn 0.3, from the start) turns at -30 and Fly2 (turn
  // 0.05, from the target) turns at 105. The sign of the distance carries over, so flights to the
  // left mirror this.
  const float turnX =
      shape.turnFromTarget ? to.x + shape.turn * (to.x - from.x) : from.x - shape.turn * (to.x - from.x);
  engine::Sequence s = Tweens::CreateSequence(this);
  s.Append(Tweens::MoveX(t, turnX, shape.firstLeg * duration).SetEase(Ease::OutSine));
  s.Append(Tweens::MoveX(t, to.x, (1.0f - shape.firstLeg) * duration).SetEase(Ease::InSine));
  // Inserted at 0, so y runs beside the two x legs. With yLength 1.05 and a duration of 1 it ends
  // at 1.05, after x, and so stretches the sequence and delays onComplete.
  s.Insert(0.0f, Tweens::MoveY(t, to.y, shape.yLength * duration).SetEase(shape.yEase));
  auto scale = [this](float to, float seconds) {
    return Tweens::Float(
        this, [this] { return Scale(); }, [this](float v) { SetScale(v); }, to, seconds);
  };
  s.Insert(0.0f, scale(maxScale, half).SetEase(Ease::OutSine));
  // Starts exactly where the growing half ends, so the two scale tweens do not write to the flower
  // at the same time.
  s.Insert(half, scale(toScale, half).SetEase(Ease::InSine));
  StartFlight(s, fromScale, from, delay, std::move(onFlyStart), std::move(onComplete));
}

void ComboElementFlyEffect::Fly1(float fromScale, float maxScale, float toScale, engine::Vector3 from,
                                 engine::Vector3 to, float delay, float duration, Callback onFlyStart,
                                 Callback onComplete) {
  FlyShape({0.3f, false, 0.5f, 1.0f, Ease::OutSine}, fromScale, maxScale, toScale, from, to, delay, duration,
           std::move(onFlyStart), std::move(onComplete));
}

void ComboElementFlyEffect::Fly2(float fromScale, float maxScale, float toScale, engine::Vector3 from,
                                 engine::Vector3 to, float delay, float duration, Callback onFlyStart,
                                 Callback onComplete) {
  FlyShape({0.05f, true, 0.7f, 1.05f, Ease::InSine}, fromScale, maxScale, toScale, from, to, delay, duration,
           std::move(onFlyStart), std::move(onComplete));
}

// Without a flower the size reads as 1, and SetScale does nothing.
float ComboElementFlyEffect::Scale() const {
  const engine::GameObject* f = flower.Get();
  return f ? f->transform()->localScale().x : 1.0f;
}

void ComboElementFlyEffect::SetScale(float value) {
  if (engine::GameObject* f = flower.Get()) f->transform()->SetLocalScale({value, value, value});
}

void ComboElementFlyEffect::PlayFlyAnim() {
  GameUtils::PlayAnim(gameObject(), FLY_CLIP);
  if (engine::ParticleSystem* p = tail.Get()) {
    p->gameObject()->SetActive(true);
    // Clearing before playing keeps particles of an earlier run from showing up in the new one.
    p->Clear();
    p->Play();
  }
  if (engine::ParticleSystem* p = explosion.Get()) p->gameObject()->SetActive(false);
}

// The flower is hidden at once, while the tail is only stopped and its object stays active. A
// later Reset shows the flower again.
void ComboElementFlyEffect::PlayExplodeAnim() {
  if (engine::GameObject* f = flower.Get()) f->SetActive(false);
  if (engine::ParticleSystem* p = tail.Get()) p->Stop();
  if (engine::ParticleSystem* p = explosion.Get()) {
    p->gameObject()->SetActive(true);
    p->Clear();
    p->Play();
  }
}

// The flight and the clip are ended before the base class recycles the copy, so they cannot go on
// moving it after that.
void ComboElementFlyEffect::Recycle() {
  StopAllCoroutines();
  flight.Kill();
  if (auto* player = GetComponent<engine::Animation>()) player->Stop();
  BaseEffect::Recycle();
}
