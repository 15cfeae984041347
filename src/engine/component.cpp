/*
 * Carries a component's enabled state, its registration with the engine and the tasks it owns.
 * Changes that affect what a frame owes it go through Restep, which does nothing until the
 * component is registered. Coroutines and delays are passed to the task scheduler with this
 * component as owner.
 */
#include "engine/component.h"

#include "engine/engine.h"
#include "engine/game_object.h"

namespace engine {

Component::Component(const Component& other) : Object(), enabled_(other.enabled_) {}

Component::~Component() {
  if (registryIndex_ >= 0) Engine::Get().UnregisterComponent(this);
}

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

void Component::Restep() const {
  if (registryIndex_ >= 0) Engine::Get().Restep(this);
}

void Component::Update() {
  // Reaching this default means no override exists, so the engine is told to stop calling it.
  needsUpdate_ = false;
  Restep();
}

void Component::LateUpdate() {
  needsLateUpdate_ = false;
  Restep();
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !destroying_ && gameObject_ && gameObject_->activeInHierarchy();
}

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (!gameObject_ || !gameObject_->activeInHierarchy() || !awoken_ || destroying_) return;
  // enableNotified_ keeps OnEnable and OnDisable paired. It changes before the callback, so a
  // SetEnabled call made inside one sees the current state.
  if (enabled && !enableNotified_) {
    enableNotified_ = true;
    Restep();
    OnEnable();
  } else if (!enabled && enableNotified_) {
    enableNotified_ = false;
    Restep();
    OnDisable();
  }
}

TaskHandle Component::StartCoroutine(Task task) {
  if (destroying_) return {};
  return TaskScheduler::Get().Start(this, std::move(task));
}

void Component::StopCoroutine(const TaskHandle& handle) { TaskScheduler::Get().Stop(this, handle); }

void Component::StopAllCoroutines() { TaskScheduler::Get().StopAll(this); }

namespace {
// Taken by value: the coroutine outlives the call that started it.
Task DelayTask(double seconds, std::function<void()> fn, TimeKind kind) {
  if (kind == TimeKind::Real) {
    co_await WaitForSecondsRealtime(seconds);
  } else {
    co_await WaitForSeconds(seconds);
  }
  if (fn) fn();
}
}  // namespace

TaskHandle Component::Delay(double seconds, std::function<void()> fn, TimeKind kind) {
  return StartCoroutine(DelayTask(seconds, std::move(fn), kind));
}

}  // namespace engine
