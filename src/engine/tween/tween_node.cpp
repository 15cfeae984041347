#include "engine/tween/tween_node.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr double INFINITE_TIME = std::numeric_limits<double>::infinity();

}  // namespace

double TweenNode::FullDuration() const {
  double d = std::max(0.0f, duration);
  double wait = std::max(0.0f, delay);
  // A loop of no length cannot repeat; it ends at once however many loops were asked for.
  if (d <= 0.0) return wait;
  if (loops < 0) return INFINITE_TIME;
  return wait + d * std::max(1, loops);
}

void TweenNode::GoTo(double t, bool withCallbacks) {
  if (killed_) return;
  const double full = FullDuration();
  t = std::clamp(t, 0.0, full);
  const bool forward = t >= position_;
  position_ = t;
  const double wait = std::max(0.0f, delay);
  if (!started_) {
    // Still inside the delay; a node with neither delay nor length starts at t = 0.
    if (t < wait - TWEEN_TIME_EPSILON || (t <= 0.0 && full > 0.0)) return;
    started_ = true;
    if (!captured_) {
      captured_ = true;
      Capture();
    }
    if (withCallbacks && onStart) onStart();
    if (killed_) return;
  }

  // Capture may have set the length (speed-based tweens), so read it afresh.
  const double d = std::max(0.0f, duration);
  const double endTime = FullDuration();
  const double active = std::max(0.0, t - wait);
  bool atEnd = false;
  int loopIndex = 0;
  double loopTime = 0.0;
  if (d <= 0.0) {
    atEnd = true;
  } else if (loops >= 0 && active >= endTime - wait - TWEEN_TIME_EPSILON) {
    atEnd = true;
    loopIndex = std::max(1, loops) - 1;
    loopTime = d;
  } else {
    double n = std::floor((active + TWEEN_TIME_EPSILON) / d);
    loopIndex = n > 1e9 ? 1000000000 : static_cast<int>(n);
    loopTime = std::max(0.0, active - n * d);
  }
  const int previousLoop = shownLoop_;
  if (forward && loopIndex > previousLoop) {
    // Show the end of the loop under way and report it before the next loop begins.
    Render(previousLoop, previousLoop, d, true, withCallbacks);
    if (killed_) return;
    if (!FireStepCompletes(loopIndex, withCallbacks)) return;
  }
  shownLoop_ = loopIndex;
  Render(previousLoop, loopIndex, loopTime, forward, withCallbacks);
  if (killed_) return;

  if (!forward) {
    if (!atEnd) completed_ = false;
    return;
  }
  if (withCallbacks && onUpdate) {
    onUpdate();
    if (killed_) return;
  }
  if (!FireStepCompletes(atEnd ? std::max(1, loops) : loopIndex, withCallbacks)) return;
  if (atEnd && !completed_) {
    completed_ = true;
    if (withCallbacks && onComplete) onComplete();
  }
}

bool TweenNode::FireStepCompletes(int upTo, bool withCallbacks) {
  while (completedLoops_ < upTo) {
    ++completedLoops_;
    if (withCallbacks && onStepComplete) {
      onStepComplete();
      if (killed_) return false;
    }
  }
  return true;
}

void TweenNode::CompleteNow(bool withCallbacks) {
  if (killed_ || completed_) return;
  const double full = FullDuration();
  if (std::isfinite(full)) {
    GoTo(full, withCallbacks);
    return;
  }
  // Endless: finish the loop under way, going one further when a yoyo is on its way back.
  const double d = std::max(0.0f, duration);
  const double wait = std::max(0.0f, delay);
  double loop = std::floor(std::max(0.0, position_ - wait) / d);
  if (loopType == LoopType::Yoyo && std::fmod(loop, 2.0) != 0.0) loop += 1.0;
  GoTo(wait + (loop + 1.0) * d, withCallbacks);
  if (killed_ || completed_) return;
  completed_ = true;
  if (withCallbacks && onComplete) onComplete();
}

void TweenNode::Kill(bool withCallbacks) {
  if (killed_) return;
  killed_ = true;
  if (withCallbacks && onKill) onKill();
}

void TweenNode::ResetPass() {
  position_ = 0.0;
  shownLoop_ = 0;
  completedLoops_ = 0;
  started_ = false;
  completed_ = false;
}

}  // namespace engine
