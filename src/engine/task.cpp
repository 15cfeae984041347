/*
 * Runs coroutines as cooperative tasks, resumed on the frame by a scheduler. Each started task
 * owns one root state, which handles reach only weakly and nested tasks share; its current handle
 * is the innermost suspended frame. An awaiter records there what it waits for, and the
 * scheduler's two walks test that and resume the frame. Ending or cancelling only marks the state:
 * frames are freed by Compact, which runs only while walking_ is zero, so never under a running
 * task.
 */
#include "engine/task.h"

#include <exception>
#include <string>

#include "engine/component.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"

namespace engine {

Task& Task::operator=(Task&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(other.handle_, {});
  }
  return *this;
}

// Destroying a suspended frame destroys its locals too, so nested tasks it holds go with it.
Task::~Task() {
  if (handle_) handle_.destroy();
}

bool Task::IsDone() const { return !handle_ || handle_.promise().finished; }

// Returning the child's handle starts it at once. When A awaits B and B awaits C, current moves
// from A to B to C, and FinalAwaiter moves it back as each ends.
std::coroutine_handle<> Task::await_suspend(Handle parent) noexcept {
  auto& child = handle_.promise();
  child.root = parent.promise().root;
  child.continuation = parent;
  if (child.root) child.root->current = handle_;
  return handle_;
}

std::coroutine_handle<> Task::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  p.finished = true;
  // Checked before the continuation, so a parent never runs on after a cancel or a child's
  // exception; the no-op handle returns control to Resume.
  if (p.root && p.root->cancelled) return std::noop_coroutine();
  if (p.continuation) {
    if (p.root) p.root->current = p.continuation;
    return p.continuation;
  }
  if (p.root) p.root->done = true;
  return std::noop_coroutine();
}

void Task::promise_type::unhandled_exception() {
  // A throwing task ends (with its whole nest); it never takes the frame down with it.
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error("Task", std::string("task ended by an exception: ") + e.what());
  } catch (...) {
    Log::Error("Task", "task ended by an unknown exception");
  }
  if (root) root->cancelled = true;
}

bool TaskHandle::IsRunning() const {
  auto s = state_.lock();
  return s && !s->done && !s->cancelled;
}

void TaskHandle::Cancel() { TaskScheduler::Get().Stop(nullptr, *this); }

void WaitAwaiter::await_suspend(Task::Handle h) noexcept {
  detail::RootState* root = h.promise().root;
  if (!root) {
    Log::Error("Task", "a task waited without being started; it will never resume");
    return;
  }
  root->wait = kind;
  // IsReady compares this frame: a wait begun in frame 10 resumes in frame 11 at the earliest,
  // even for zero seconds or a condition already true.
  root->waitFrame = Time::frameCount();
  if (kind == detail::WaitKind::GameTime) root->until = Time::time() + seconds;
  if (kind == detail::WaitKind::RealTime) root->until = Time::realtimeSinceStartup() + seconds;
  root->condition = std::move(condition);
  root->current = h;
}

WaitAwaiter NextFrame() { return {detail::WaitKind::NextFrame, 0.0, {}}; }
WaitAwaiter WaitForSeconds(double seconds) { return {detail::WaitKind::GameTime, seconds, {}}; }
WaitAwaiter WaitForSecondsRealtime(double seconds) { return {detail::WaitKind::RealTime, seconds, {}}; }
WaitAwaiter WaitUntil(std::function<bool()> predicate) {
  return {detail::WaitKind::Condition, 0.0, std::move(predicate)};
}
WaitAwaiter WaitWhile(std::function<bool()> predicate) {
  return {detail::WaitKind::Condition, 0.0, [p = std::move(predicate)] { return !p(); }};
}
WaitAwaiter WaitForEndOfFrame() { return {detail::WaitKind::EndOfFrame, 0.0, {}}; }
WaitAwaiter WaitForTask(TaskHandle handle) {
  return WaitUntil([h = std::move(handle)] { return !h.IsRunning(); });
}
WaitAwaiter WaitUntilDestroyed(Ref<Object> object) {
  return WaitUntil([o = std::move(object)] { return !o.Get(); });
}

TaskScheduler& TaskScheduler::Get() { return Engine::Get().tasks(); }

TaskHandle TaskScheduler::Start(Component* owner, Task task) {
  if (!task.Valid()) return {};
  if (owner && !owner->gameObject()->activeInHierarchy()) {
    Log::Warning("Task", "a task cannot start on the inactive object \"" + owner->gameObject()->name() + "\"");
    return {};
  }
  auto entry = std::make_unique<Entry>();
  entry->state = std::make_shared<detail::RootState>();
  entry->state->id = nextId_++;
  entry->state->owner = owner;
  entry->state->current = task.handle_;
  task.handle_.promise().root = entry->state.get();
  entry->task = std::move(task);
  Entry* raw = entry.get();
  entries_.push_back(std::move(entry));
  // Taken before the first run: a task that finishes without waiting is freed by Compact below,
  // leaving raw dangling and this handle expired.
  TaskHandle handle(raw->state);
  Resume(*raw);
  if (walking_ == 0) Compact();
  return handle;
}

// A null owner may stop any task; another owner only its own. A task that stops itself still runs
// until it next suspends.
void TaskScheduler::Stop(Component* owner, const TaskHandle& handle) {
  auto state = handle.state_.lock();
  if (!state) return;
  if (owner && state->owner != owner) return;
  state->cancelled = true;
  state->owner = nullptr;
  if (walking_ == 0) Compact();
}

// Here null matches only tasks without an owner, unlike in Stop.
void TaskScheduler::StopAll(Component* owner) {
  for (auto& e : entries_) {
    if (e->state->owner == owner) {
      e->state->cancelled = true;
      e->state->owner = nullptr;
    }
  }
  if (walking_ == 0) Compact();
}

bool TaskScheduler::IsReady(const detail::RootState& s) const {
  if (Time::frameCount() <= s.waitFrame) return false;
  // Absorbs rounding: ten steps of 0.1 sum to 0.9999999999999999, which still meets a deadline of
  // 1.0.
  constexpr double kEpsilon = 1e-9;
  switch (s.wait) {
    case detail::WaitKind::None:
    case detail::WaitKind::NextFrame: return true;
    case detail::WaitKind::GameTime: return Time::time() + kEpsilon >= s.until;
    case detail::WaitKind::RealTime: return Time::realtimeSinceStartup() + kEpsilon >= s.until;
    case detail::WaitKind::Condition: return !s.condition || s.condition();
    case detail::WaitKind::EndOfFrame: return false;
  }
  return false;
}

void TaskScheduler::Resume(Entry& entry) {
  auto& s = *entry.state;
  if (s.done || s.cancelled || !s.current) return;
  s.wait = detail::WaitKind::None;
  s.condition = nullptr;
  s.running = true;
  ++walking_;
  // Copied because the task changes current as it enters and leaves nested tasks.
  auto h = s.current;
  h.resume();
  --walking_;
  s.running = false;
}

void TaskScheduler::ResumeReady() {
  ++walking_;
  // Tasks started during the walk have already run to their first wait, so they are left for the
  // next one. Entries are only appended meanwhile, keeping the indices valid.
  std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Entry& e = *entries_[i];
    auto& s = *e.state;
    if (s.done || s.cancelled || s.wait == detail::WaitKind::EndOfFrame) continue;
    if (IsReady(s)) Resume(e);
  }
  --walking_;
  if (walking_ == 0) Compact();
}

void TaskScheduler::ResumeEndOfFrame() {
  ++walking_;
  std::size_t n = entries_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Entry& e = *entries_[i];
    auto& s = *e.state;
    // Skips IsReady, so this wait can end in the frame it began.
    if (s.done || s.cancelled || s.wait != detail::WaitKind::EndOfFrame) continue;
    Resume(e);
  }
  --walking_;
  if (walking_ == 0) Compact();
}

void TaskScheduler::Compact() {
  // Frames are destroyed after the list is consistent again: their destructors may start or stop tasks.
  std::vector<std::unique_ptr<Entry>> dead;
  std::size_t keep = 0;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    auto& s = *entries_[i]->state;
    if ((s.done || s.cancelled) && !s.running) {
      dead.push_back(std::move(entries_[i]));
    } else {
      if (keep != i) entries_[keep] = std::move(entries_[i]);
      ++keep;
    }
  }
  entries_.resize(keep);
  // Keeps starts and stops made by those destructors from compacting again inside this one; what
  // they cancel stays listed until a later Compact.
  ++walking_;
  dead.clear();
  --walking_;
}

void TaskScheduler::Clear() {
  for (auto& e : entries_) e->state->cancelled = true;
  if (walking_ == 0) Compact();
}

}  // namespace engine
