/*
 * Turns callbacks into coroutines that wait and then call back, started on the owning component.
 * The public methods check their arguments first, and the tasks take functions by value so that
 * the coroutine frame keeps them alive after the caller has returned.
 */
#include "core/mono_behaviour_ext.h"

#include "engine/time.h"

namespace {

engine::Task DelayTask(double time, std::function<void()> callback) {
  if (time <= 0) {
    co_await engine::NextFrame();
  } else {
    co_await engine::WaitForSeconds(time);
  }
  callback();
}

engine::Task WaitUntilTask(std::function<bool()> checkFunc, std::function<void()> callback) {
  co_await engine::WaitUntil(std::move(checkFunc));
  callback();
}

engine::Task WaitUntilOrTimeoutTask(std::function<bool()> checkFunc, double timeout, std::function<void()> callback) {
  for (;;) {
    // The condition is tested before the time, and an empty checkFunc leaves only the timeout.
    // With 0.05 s and frames of 0.02 s the tests see 0.05, 0.03, 0.01 and -0.01, so the callback
    // comes on the fourth.
    if ((checkFunc && checkFunc()) || timeout <= 0) {
      if (callback) callback();
      co_return;
    }
    timeout -= engine::Time::deltaTime();
    co_await engine::WaitForEndOfFrame();
  }
}

}  // namespace

engine::TaskHandle MonoBehaviourExt::Delay(engine::Component* owner, double time, std::function<void()> callback) {
  if (!callback || owner == nullptr) return {};
  return owner->StartCoroutine(DelayTask(time, std::move(callback)));
}

engine::TaskHandle MonoBehaviourExt::WaitUntil(engine::Component* owner, std::function<bool()> checkFunc,
                                               std::function<void()> callback) {
  if (!callback || owner == nullptr) return {};
  // An empty condition counts as already met.
  if (!checkFunc) checkFunc = [] { return true; };
  return owner->StartCoroutine(WaitUntilTask(std::move(checkFunc), std::move(callback)));
}

engine::TaskHandle MonoBehaviourExt::WaitUntilOrTimeout(engine::Component* owner, std::function<bool()> checkFunc,
                                                        double timeout, std::function<void()> callback) {
  if (owner == nullptr) return {};
  return owner->StartCoroutine(WaitUntilOrTimeoutTask(std::move(checkFunc), timeout, std::move(callback)));
}

void MonoBehaviourExt::SafeKillCoroutine(engine::Component* owner, engine::TaskHandle& coroutine) {
  // A finished task needs no stopping, but its handle is still cleared.
  if (!coroutine.IsRunning()) {
    coroutine = {};
    return;
  }
  if (owner != nullptr) {
    owner->StopCoroutine(coroutine);
  } else {
    coroutine.Cancel();
  }
  coroutine = {};
}
