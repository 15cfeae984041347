/*
 * Moves a letter between two world positions along one of three paths that differ in easing and
 * scaling. Each path asks Begin for a fresh sequence at the start pose, adds its tweens, and hands
 * it to Launch, which adds the delay, hooks up the completion and stores it in flight. That field
 * is what IsFlying reads and what the next flight or Recycle kills.
 */
#include "modes/wordlink/base_letter_fly_view.h"

#include "core/game_utils.h"
#include "engine/tween/tweens.h"

engine::Sequence BaseLetterFlyView::Begin(float fromScale, engine::Vector3 fromWorldPosition) {
  GameUtils::SafeKillTween(flight, false);
  engine::Transform* t = transform();
  t->SetPosition(fromWorldPosition);
  t->SetLocalScale({fromScale, fromScale, fromScale});
  return engine::Tweens::CreateSequence(gameObject());
}

void BaseLetterFlyView::Launch(engine::Sequence sequence, float delay, Action onCompleted) {
  // The delay is prepended after all tweens are in place, so it shifts the whole flight, including
  // those inserted at fixed times.
  if (delay > 0) sequence.PrependInterval(delay);
  engine::Ref<BaseLetterFlyView> self(this);
  sequence.OnComplete([self, done = std::move(onCompleted)] {
    // The flight is cleared before the callback runs, so the callback sees IsFlying as false and
    // may start a new flight. It runs even if the view is gone.
    if (BaseLetterFlyView* view = self.Get()) view->flight = engine::Sequence();
    if (done) done();
  });
  flight = sequence;
}

void BaseLetterFlyView::FlyTo(float fromScale, float toScale, engine::Vector3 from, engine::Vector3 to, float duration,
                              float delay, Action onCompleted) {
  engine::Sequence s = Begin(fromScale, from);
  engine::Transform* t = transform();
  s.Append(engine::Tweens::Move(t, to, duration).SetEase(engine::Ease::OutSine));
  s.Join(engine::Tweens::Scale(t, toScale, duration));
  Launch(s, delay, std::move(onCompleted));
}

void BaseLetterFlyView::FlyAndScaleTo(float fromScale, float toScale, engine::Vector3 from, engine::Vector3 to,
                                      float duration, float delay, Action onCompleted) {
  engine::Sequence s = Begin(fromScale, from);
  engine::Transform* t = transform();
  s.Append(engine::Tweens::MoveX(t, to.x, duration).SetEase(engine::Ease::OutSine));
  s.Join(engine::Tweens::MoveY(t, to.y, duration).SetEase(engine::Ease::Linear));
  // With fromScale 0.5 and duration 0.4, the scale reaches 1.0 at 0.28 s and goes to toScale in
  // the last 0.12 s, ending together with the move.
  s.Insert(0.0f, engine::Tweens::Scale(t, fromScale * 2.0f, duration * 0.7f).SetEase(engine::Ease::OutSine));
  s.Insert(duration * 0.7f, engine::Tweens::Scale(t, toScale, duration * 0.3f).SetEase(engine::Ease::InSine));
  Launch(s, delay, std::move(onCompleted));
}

void BaseLetterFlyView::FlyOutBackTo(float fromScale, float toScale, engine::Vector3 from, engine::Vector3 to,
                                     float duration, float delay, Action onCompleted) {
  engine::Sequence s = Begin(fromScale, from);
  engine::Transform* t = transform();
  s.Append(engine::Tweens::MoveX(t, to.x, duration).SetEase(engine::Ease::OutSine));
  s.Join(engine::Tweens::MoveY(t, to.y, duration).SetEase(engine::Ease::OutBack));
  s.Join(engine::Tweens::Scale(t, toScale, duration).SetEase(engine::Ease::OutSine));
  Launch(s, delay, std::move(onCompleted));
}

void BaseLetterFlyView::Recycle() {
  GameUtils::SafeKillTween(flight, false);
  // Create does not set the scale, so it is restored here for the next user.
  transform()->SetLocalScale(engine::Vector3::One());
}
