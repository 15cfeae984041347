/*
 * Carries out the calls on a tween handle by locking the weak pointer and working on the node it
 * yields. With no node, setters change nothing and queries answer false or zero. The lock is held
 * for the whole call, so the node outlives any callback run inside it. Settings that belong to
 * Tweener alone test IsSequence() before they cast.
 */
#include "engine/tween/tween.h"

#include <cmath>

#include "engine/log.h"
#include "engine/tween/tweener.h"

namespace engine {

namespace {

constexpr const char* TAG = "Tween";

// A node can outlive its own end, for instance as a finished child still held by its sequence, so
// existing is not enough to be live.
bool Live(const std::shared_ptr<TweenNode>& n) { return n && !n->killed() && !n->completed() && n->target.Alive(); }

}  // namespace

bool Tween::IsActive() const { return Live(Lock()); }

bool Tween::IsPlaying() const {
  auto n = Lock();
  return Live(n) && !n->paused;
}

float Tween::Duration(bool includeLoops) const {
  auto n = Lock();
  if (!n) return 0.0f;
  if (!includeLoops) return n->duration;
  // FullDuration() includes the delay, so 7 seconds with a delay of 1 gives 6. Endless loops stay
  // infinite.
  double full = n->FullDuration() - std::max(0.0f, n->delay);
  return static_cast<float>(full);
}

float Tween::Elapsed() const {
  auto n = Lock();
  if (!n) return 0.0f;
  // Position() also counts the delay: 0.4 into a delay of 1 second reads as 0, not -0.6.
  return static_cast<float>(std::max(0.0, n->Position() - std::max(0.0f, n->delay)));
}

int Tween::CompletedLoops() const {
  auto n = Lock();
  return n ? n->CompletedLoops() : 0;
}

void Tween::Kill(bool complete) {
  auto n = Lock();
  if (!n || n->killed()) return;
  if (n->nested()) {
    Log::Warning(TAG, "a tween inside a sequence is killed with its sequence");
    return;
  }
  if (!n->target.Alive()) {
    n->Kill(false);  // its target is gone: it has already ended, silently
    return;
  }
  if (complete) {
    n->CompleteNow(true);
    // OnComplete may itself kill the tween; without this test the kill below would be asked for
    // twice.
    if (n->killed()) return;
  }
  n->Kill(true);
}

void Tween::Pause() {
  if (auto n = Lock()) n->paused = true;
}

void Tween::Play() {
  if (auto n = Lock()) n->paused = false;
}

Tween& Tween::SetEase(Ease ease) {
  // Sequences keep the Linear set by their constructor, so the playhead moves evenly.
  if (auto n = Lock(); n && !n->IsSequence()) n->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (auto n = Lock()) n->delay = std::max(0.0f, seconds);
  return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
  if (auto n = Lock()) {
    // Any negative count becomes -1, endless; 0 becomes 1, a single play.
    n->loops = loops < 0 ? -1 : std::max(1, loops);
    n->loopType = type;
  }
  return *this;
}

Tween& Tween::SetUpdate(UpdateType type) {
  if (auto n = Lock()) n->updateType = type;
  return *this;
}

Tween& Tween::SetTimeScale(float scale) {
  // A negative scale becomes 0, which holds the tween still instead of running it backwards.
  if (auto n = Lock()) n->timeScale = std::max(0.0f, scale);
  return *this;
}

Tween& Tween::SetRelative(bool relative) {
  if (auto n = Lock(); n && !n->IsSequence()) static_cast<Tweener&>(*n).relative = relative;
  return *this;
}

Tween& Tween::SetSpeedBased(bool speedBased) {
  // Refused after the start, when the duration may already have been worked out from the speed.
  if (auto n = Lock(); n && !n->IsSequence() && !n->started()) n->speedBased = speedBased;
  return *this;
}

Tween& Tween::SetTarget(TweenTarget target) {
  if (auto n = Lock()) n->target = std::move(target);
  return *this;
}

Tween& Tween::From(bool isRelative) {
  auto n = Lock();
  if (!n || n->IsSequence() || n->killed()) return *this;
  if (n->started()) {
    Log::Warning(TAG, "From() on a tween that has started is ignored");
    return *this;
  }
  // MakeFrom calls the getter and setter at once, so the target must still exist.
  if (!n->target.Alive()) return *this;
  static_cast<Tweener&>(*n).MakeFrom(isRelative);
  return *this;
}

// Each event has one slot: setting a callback again replaces the earlier one.
Tween& Tween::OnStart(TweenNode::Callback callback) {
  if (auto n = Lock()) n->onStart = std::move(callback);
  return *this;
}

Tween& Tween::OnUpdate(TweenNode::Callback callback) {
  if (auto n = Lock()) n->onUpdate = std::move(callback);
  return *this;
}

Tween& Tween::OnStepComplete(TweenNode::Callback callback) {
  if (auto n = Lock()) n->onStepComplete = std::move(callback);
  return *this;
}

Tween& Tween::OnComplete(TweenNode::Callback callback) {
  if (auto n = Lock()) n->onComplete = std::move(callback);
  return *this;
}

// A tween whose target is gone is killed with callbacks off, so cleanup that must happen then
// cannot rely on this one.
Tween& Tween::OnKill(TweenNode::Callback callback) {
  if (auto n = Lock()) n->onKill = std::move(callback);
  return *this;
}

}  // namespace engine
