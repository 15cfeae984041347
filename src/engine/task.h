#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/object.h"

namespace engine {

class Component;

// Cooperative tasks: C++20 coroutines stepped by the engine once per frame.
//
//   engine::Task Blink(Ref<Image> image) {
//     while (image) { co_await engine::WaitForSeconds(0.5); image->Toggle(); }
//   }
//   component->StartCoroutine(Blink(image));
//
// A task belongs to the component that started it: it is destroyed (no further resumption, no
// callback) when that component is destroyed or its object deactivated, or on StopCoroutine. A task
// started with StartCoroutine runs at once up to its first wait. Waits resume in the frame's task
// phase, never in the frame that began them; WaitForEndOfFrame resumes in the same frame, after
// LateUpdate. `co_await otherTask` runs a nested task to its end as part of this one.
//
// NOTE: a coroutine keeps its parameters, not the captures of a lambda it came from: write tasks as
// free functions or members taking what they need by value (and weak handles to scene objects).
// Prefer the waits that take no closure: WaitUntilDestroyed(ref), WaitUntil(ref, &T::IsReady),
// WaitFor(shared waitable). A closure's captures are easy to get wrong across a suspension.
class Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task();

  bool Valid() const { return static_cast<bool>(handle_); }
  bool IsDone() const;

  // Awaiting a task runs it inside the awaiting one.
  bool await_ready() const noexcept { return !handle_ || IsDone(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

 private:
  friend class TaskScheduler;
  explicit Task(Handle h) : handle_(h) {}
  Handle handle_;
};

namespace detail {

enum class WaitKind { None, NextFrame, EndOfFrame, GameTime, RealTime, Condition };

// What a root task is waiting for, and which coroutine of its nest resumes next.
struct RootState {
  std::uint64_t id = 0;
  WaitKind wait = WaitKind::None;
  int waitFrame = 0;   // the frame the wait began in
  double until = 0.0;  // for time waits
  std::function<bool()> condition;
  std::coroutine_handle<> current;
  bool done = false;
  bool cancelled = false;
  bool running = false;
  Component* owner = nullptr;
};

}  // namespace detail

struct Task::promise_type {
  detail::RootState* root = nullptr;
  std::coroutine_handle<> continuation;
  bool finished = false;

  Task get_return_object() { return Task(Handle::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception();
};

// A handle to a started task: it can be asked whether the task still runs and stopped on its own.
// Holding one never keeps the task alive.
class TaskHandle {
 public:
  TaskHandle() = default;
  bool IsRunning() const;
  // Stops the task (as StopCoroutine does); harmless when it already ended.
  void Cancel();
  bool operator==(const TaskHandle& o) const { return state_.lock() == o.state_.lock(); }

 private:
  friend class TaskScheduler;
  explicit TaskHandle(std::weak_ptr<detail::RootState> s) : state_(std::move(s)) {}
  std::weak_ptr<detail::RootState> state_;
};

// ---- Waits ----------------------------------------------------------------------------------------

// The shared awaiter: records the wait on the root task and suspends.
struct WaitAwaiter {
  detail::WaitKind kind = detail::WaitKind::None;
  double seconds = 0.0;
  std::function<bool()> condition;

  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) noexcept;
  void await_resume() const noexcept {}
};

// Resumes in the task phase of the next frame.
WaitAwaiter NextFrame();
// Resumes once `seconds` of scaled game time have passed (and at least one frame later).
WaitAwaiter WaitForSeconds(double seconds);
// Resumes once `seconds` of real time have passed (and at least one frame later).
WaitAwaiter WaitForSecondsRealtime(double seconds);
// Resumes in the first task phase, from the next frame on, in which the predicate holds.
WaitAwaiter WaitUntil(std::function<bool()> predicate);
WaitAwaiter WaitWhile(std::function<bool()> predicate);
// Resumes at the end of this frame, after LateUpdate.
WaitAwaiter WaitForEndOfFrame();

// A custom wait object: anything with `bool IsDone() const`, shared so the wait can outlive the caller.
template <class T>
WaitAwaiter WaitFor(std::shared_ptr<T> waitable) {
  return WaitUntil([w = std::move(waitable)] { return !w || w->IsDone(); });
}
// Resumes when the started task behind the handle has ended (or was stopped).
WaitAwaiter WaitForTask(TaskHandle handle);
// Resumes once the object is destroyed (at once from the next frame on if it is already gone).
WaitAwaiter WaitUntilDestroyed(Ref<Object> object);
// Resumes once the object's own predicate holds, or once the object is gone (check the handle after):
//   co_await engine::WaitUntil(Ref<Loader>(loader), &Loader::IsDone);
template <class T, class C>
requires std::is_base_of_v<C, T> WaitAwaiter WaitUntil(Ref<T> object, bool (C::*predicate)() const) {
  return {detail::WaitKind::Condition, 0.0, [object = std::move(object), predicate] {
            T* target = object.Get();
            return !target || (target->*predicate)();
          }};
}
template <class T, class C>
requires std::is_base_of_v<C, T> WaitAwaiter WaitWhile(Ref<T> object, bool (C::*predicate)() const) {
  return {detail::WaitKind::Condition, 0.0, [object = std::move(object), predicate] {
            T* target = object.Get();
            return !target || !(target->*predicate)();
          }};
}

// ---- Scheduling (used by Component and Engine) -------------------------------------------------

class TaskScheduler {
 public:
  static TaskScheduler& Get();

  TaskHandle Start(Component* owner, Task task);
  void Stop(Component* owner, const TaskHandle& handle);
  void StopAll(Component* owner);

  // Resumes every task whose wait is over (not EndOfFrame ones) / the EndOfFrame ones.
  void ResumeReady();
  void ResumeEndOfFrame();
  // Drops every task (engine reset).
  void Clear();
  std::size_t Count() const { return entries_.size(); }

 private:
  struct Entry {
    std::shared_ptr<detail::RootState> state;
    Task task;
  };
  void Resume(Entry& entry);
  void Compact();
  bool IsReady(const detail::RootState& s) const;

  std::vector<std::unique_ptr<Entry>> entries_;
  std::uint64_t nextId_ = 1;
  int walking_ = 0;
};

}  // namespace engine
