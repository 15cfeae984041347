#pragma once

#include <functional>

#include "engine/component.h"
#include "engine/task.h"

// Delayed calls and waits owned by a component: each is a task of `owner`, so it ends without its
// callback when the owner is destroyed or its object deactivated.
class MonoBehaviourExt {
 public:
  // After `time` seconds of game time; `time` <= 0 means the next frame, never at once. Without a
  // callback nothing starts and the handle is empty.
  static engine::TaskHandle Delay(engine::Component* owner, double time, std::function<void()> callback);
  // On the first frame from the next one on in which checkFunc holds (tested once per frame).
  static engine::TaskHandle WaitUntil(engine::Component* owner, std::function<bool()> checkFunc,
                                      std::function<void()> callback);
  // Tested at once and then at the end of every frame: calls back (when there is a callback) as soon
  // as checkFunc holds or the timeout (game seconds) has run out. Always starts.
  static engine::TaskHandle WaitUntilOrTimeout(engine::Component* owner, std::function<bool()> checkFunc,
                                               double timeout, std::function<void()> callback);
  // Stops the referenced task on `owner` and clears the reference.
  static void SafeKillCoroutine(engine::Component* owner, engine::TaskHandle& coroutine);
};
