/*
 * Runs weighted start-up steps in order by polling the front one from a coroutine. Steps,
 * counters, clock marks and subscribers live in one static queue that the functions here reach
 * through Q(). Done and Fail only set a step's state; Execute reads it right after the step's
 * function returns or on a later frame, then lets Finish pop the step or ReportFailure tell the
 * subscribers. Nothing is locked, so calls belong on the thread that runs Execute.
 */
#include "core/init_task.h"

#include <algorithm>
#include <charconv>
#include <exception>

#include "engine/log.h"
#include "engine/time.h"

namespace {

template <class F>
struct Subscribers {
  std::vector<std::pair<int, F>> list;
  int nextId = 1;
  int Add(F f) {
    // An empty handler is never stored, as calling it in Raise would throw. Real ids start at 1,
    // so the 0 returned here matches no entry in Remove.
    if (!f) return 0;
    list.emplace_back(nextId, std::move(f));
    return nextId++;
  }
  void Remove(int id) {
    std::erase_if(list, [id](const auto& entry) { return entry.first == id; });
  }
  // A copy, so handlers may subscribe and unsubscribe while being told.
  template <class... A>
  void Raise(const A&... args) {
    // A handler removed by an earlier one in the same round is still called this time; one added
    // during the round first hears the next.
    auto copy = list;
    for (auto& [id, f] : copy) f(args...);
  }
  bool Any() const { return !list.empty(); }
};

struct Queue {
  int doneCount = 0;
  int totalCount = 0;
  std::deque<std::shared_ptr<InitTask>> initTasks;
  Subscribers<std::function<void(float)>> onProgresEvent;
  Subscribers<std::function<void()>> onFinishEvent;
  Subscribers<InitTask::FailHandler> onFailEvent;
  double t1 = 0.0;
  double t2 = 0.0;
  double stallTimeout = 120.0;
  int generation = 0;  // bumped by a reset so a running Execute of an earlier queue stops
};

Queue& Q() {
  static Queue queue;
  return queue;
}

double Now() { return engine::Time::realtimeSinceStartup(); }

std::string Seconds(double s) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, s);
  return std::string(buf, res.ptr);
}

void Finish(const std::shared_ptr<InitTask>& task) {
  Queue& q = Q();
  q.initTasks.pop_front();
  // Raised before doneCount grows, or the step would count twice: with 1 of 4 done and weight 2
  // this gives (2 + 1) / 4 = 0.75, while afterwards it would be 5 / 4, capped to 1.
  if (q.onProgresEvent.Any()) q.onProgresEvent.Raise(InitTask::GetProgress(1.0f, task->weight));
  q.doneCount += task->weight;
  q.t2 = Now();
  engine::Log::Info("task " + task->tag + " cost time: " + Seconds(q.t2 - q.t1) + "s");
}

void ReportFailure(const std::shared_ptr<InitTask>& task, InitTask::FailureKind kind, const std::string& message) {
  // A slow step is still awaited: it is news, not a failure.
  if (kind == InitTask::FailureKind::Stalled) {
    engine::Log::Warning("InitTask", "task " + task->tag + " is slow: " + message);
  } else {
    engine::Log::Error("InitTask", "task " + task->tag + " failed: " + message);
  }
  Q().onFailEvent.Raise(task->tag, kind, message);
}

}  // namespace

InitTask::InitTask(InitFunc func, std::string tagName, int taskWeight)
    : initFunc(std::move(func)), weight(taskWeight), tag(std::move(tagName)) {}

void InitTask::AddTask(InitFunc initFunc, std::string tag, int weight) {
  Queue& q = Q();
  q.initTasks.push_back(std::make_shared<InitTask>(std::move(initFunc), std::move(tag), weight));
  // The total grows at once, so adding steps during a run can move progress back: 1 of 2 is 0.5,
  // and another weight of 2 makes it 0.25.
  q.totalCount += weight;
}

void InitTask::Done() {
  // A failure is final: a late Done cannot revive the step.
  if (state != State::Failed) state = State::Done;
}

void InitTask::Fail(std::string message) {
  if (state == State::Done) return;
  state = State::Failed;
  failMessage_ = message.empty() ? std::string("failed") : std::move(message);
}
void InitTask::Doing() { state = State::Doing; }

void InitTask::SetProgress(float progress) {
  if (Q().onProgresEvent.Any()) Q().onProgresEvent.Raise(GetProgress(progress, weight));
}

float InitTask::GetProgress(float fractionalPart, int weight) {
  const Queue& q = Q();
  if (q.totalCount == 0) return 1.0f;
  // Example: weight 3 at fraction 0.5 with 2 of 10 done gives (1.5 + 2) / 10 = 0.35.
  float p = (static_cast<float>(weight) * fractionalPart + static_cast<float>(q.doneCount)) /
            static_cast<float>(q.totalCount);
  return p < 1.0f ? p : 1.0f;
}

engine::Task InitTask::Execute() {
  Queue& q = Q();
  const int generation = q.generation;
  if (q.onProgresEvent.Any()) q.onProgresEvent.Raise(GetProgress(0.0f, 1));
  q.doneCount = 0;
  std::shared_ptr<InitTask> stalledReported;
  while (generation == q.generation) {
    // Checked a frame after the last Finish, so steps added in between still run before the finish
    // event.
    if (q.initTasks.empty()) {
      q.onFinishEvent.Raise();
      co_return;
    }
    // This copy keeps the step alive after Finish pops it; its state is read again below.
    std::shared_ptr<InitTask> head = q.initTasks.front();
    switch (head->state) {
      case State::Done: Finish(head); break;
      case State::Start: {
        q.t1 = Now();
        // Must precede initFunc: Doing overwrites any state, so calling it later would erase a
        // Done or Fail made inside the function.
        head->Doing();
        std::string error;
        try {
          if (head->initFunc) head->initFunc(head);
        } catch (const std::exception& e) {
          error = e.what();
          if (error.empty()) error = "exception";
        } catch (...) {
          error = "unknown exception";
        }
        if (!error.empty()) {
          // The step never reaches Done: stop here and say so, rather than freeze silently.
          ReportFailure(head, FailureKind::Threw, error);
          co_return;
        }
        if (head->state == State::Done) Finish(head);
        if (head->state == State::Failed) {
          ReportFailure(head, FailureKind::Reported, head->failMessage_);
          co_return;
        }
        break;
      }
      // The failed step stays at the front and still counts in PendingCount.
      case State::Failed: ReportFailure(head, FailureKind::Reported, head->failMessage_); co_return;
      case State::Doing:
        // Remembering the reported step limits this to one notice per step, and the next step can
        // still get its own.
        if (stalledReported != head && Now() - q.t1 >= q.stallTimeout) {
          stalledReported = head;
          ReportFailure(head, FailureKind::Stalled, "still not done after " + Seconds(Now() - q.t1) + "s");
        }
        break;
    }
    co_await engine::NextFrame();
  }
}

int InitTask::AddProgressListener(std::function<void(float)> handler) {
  return Q().onProgresEvent.Add(std::move(handler));
}
void InitTask::RemoveProgressListener(int id) { Q().onProgresEvent.Remove(id); }
int InitTask::AddFinishListener(std::function<void()> handler) { return Q().onFinishEvent.Add(std::move(handler)); }
void InitTask::RemoveFinishListener(int id) { Q().onFinishEvent.Remove(id); }
int InitTask::AddFailListener(FailHandler handler) { return Q().onFailEvent.Add(std::move(handler)); }
void InitTask::RemoveFailListener(int id) { Q().onFailEvent.Remove(id); }

void InitTask::SetStallTimeout(double seconds) { Q().stallTimeout = seconds; }

int InitTask::DoneCount() { return Q().doneCount; }
int InitTask::TotalCount() { return Q().totalCount; }
std::size_t InitTask::PendingCount() { return Q().initTasks.size(); }

void InitTask::Clear() {
  Queue& q = Q();
  int generation = q.generation + 1;
  // Assigns in place, so the reference held by a suspended Execute stays valid. The stall timeout
  // returns to 120 and listener ids restart at 1, so ids obtained earlier must be dropped.
  q = Queue{};
  // Carried over and raised by one; a plain reset to 0 could equal the number a suspended Execute
  // remembers and let it continue on the new queue.
  q.generation = generation;
}
