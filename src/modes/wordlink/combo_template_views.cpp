/*
 * Plays the clips of a combo element and moves it to a world position after a delay. Jump and Fly
 * both pass their timing, y easing and callbacks to StartMove, which keeps one wait and one
 * sequence per view. The deferred steps look the view up again through a Ref before touching it.
 */
#include "modes/wordlink/combo_template_views.h"

#include <utility>

#include "core/game_utils.h"
#include "core/mono_behaviour_ext.h"
#include "engine/animation/animation.h"
#include "engine/transform.h"
#include "engine/tween/tweens.h"

void BaseElementView::PlayEnter(const std::string& drop, const std::string& idle) {
  engine::Animation* clips = elementAnim.Get();
  if (!clips) return;
  clips->Rewind();
  clips->Play(drop);
  clips->PlayQueued(idle);
}

void BaseElementView::PlayIdle(const std::string& idle) {
  engine::Animation* clips = elementAnim.Get();
  if (!clips) return;
  clips->Rewind();
  clips->Play(idle);
}

void BaseElementView::Jump(const std::string& jump, const std::string& idle, engine::Ease yEase,
                           engine::Vector3 toWorldPos, float delay, Callback onComplete) {
  engine::Ref<BaseElementView> self(this);
  // The clip starts when the wait ends and the move JUMP_LIFT later, so a jump with no delay lands
  // after 13/60 + 0.45, about 0.67 s.
  StartMove(
      toWorldPos, delay, JUMP_LIFT, JUMP_SECONDS, yEase,
      [self, jump, idle] {
        BaseElementView* view = self.Get();
        engine::Animation* clips = view ? view->elementAnim.Get() : nullptr;
        if (!clips) return;
        clips->Play(jump);
        clips->PlayQueued(idle);
      },
      std::move(onComplete));
}

void BaseElementView::Fly(engine::Vector3 toWorldPos, float delay, Callback onComplete) {
  StartMove(toWorldPos, delay, 0.0f, FLY_SECONDS, engine::Ease::OutSine, nullptr, std::move(onComplete));
}

void BaseElementView::StartMove(engine::Vector3 toWorldPos, float delay, float at, float seconds, engine::Ease yEase,
                                Callback onStart, Callback onComplete) {
  // Both are stopped, since a wait left pending would start a second move over the new one.
  GameUtils::SafeKillTween(move, false);
  MonoBehaviourExt::SafeKillCoroutine(this, moveWait);
  engine::Ref<BaseElementView> self(this);
  moveWait = MonoBehaviourExt::Delay(this, delay, [self, toWorldPos, at, seconds, yEase, onStart, onComplete] {
    BaseElementView* view = self.Get();
    if (!view) return;
    if (onStart) onStart();
    engine::Transform* t = view->transform();
    engine::Transform* parent = t->parent();
    // Converted when the wait ends, so a parent that moved during the delay is accounted for.
    const engine::Vector3 local = parent ? parent->InverseTransformPoint(toWorldPos) : toWorldPos;
    engine::Sequence s = engine::Tweens::CreateSequence(view->gameObject());
    // Separate x and y tweens let each axis have its own easing; z is left as it is.
    s.Insert(at, engine::Tweens::LocalMoveX(t, local.x, seconds).SetEase(engine::Ease::Linear));
    s.Insert(at, engine::Tweens::LocalMoveY(t, local.y, seconds).SetEase(yEase));
    s.OnComplete([self, onComplete] {
      // The handle is emptied before onComplete, which runs even if the view is gone.
      if (BaseElementView* done = self.Get()) done->move = engine::Sequence();
      if (onComplete) onComplete();
    });
    view->move = s;
  });
}
