#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/task.h"

// One named, weighted step of the start-up queue, and (statically) the one queue of the process.
//
// Steps run strictly one after another in the order added, at least one frame each: a step that
// finishes inside its function takes exactly one frame; one that calls Done later (from a callback)
// is noticed in the first frame after that. The progress after each finished step is the finished
// weight over the total weight.
//
// Failures: a step whose function throws is logged with its tag and the queue stops there, raising
// the failed-step notification instead of the finish one; a step still working after the stall
// timeout (real time) is reported once through the same notification and is still waited for; a step
// that finds it cannot finish (from a callback, say) calls Fail, which stops the queue the same way.
//
// Subscribers are std::functions kept until removed by id; whatever they capture must outlive that.
class InitTask : public std::enable_shared_from_this<InitTask> {
 public:
  enum class State { Start = 0, Doing = 1, Done = 2, Failed = 3 };
  // Threw and Reported stop the queue at the step; Stalled is the one report of a slow step, which
  // is still waited for.
  enum class FailureKind { Threw, Stalled, Reported };
  using InitFunc = std::function<void(const std::shared_ptr<InitTask>& task)>;

  InitTask(InitFunc func, std::string tagName, int taskWeight);

  static void AddTask(InitFunc initFunc, std::string tag, int weight = 1);
  // The task that runs the queue; the caller starts it on its own component.
  static engine::Task Execute();

  // The step declares itself finished: inside initFunc or any time later.
  void Done();
  void Doing();
  // The step cannot finish: the queue stops at it and raises the failed-step notification with
  // this message (noticed in the first frame after the call, like Done).
  void Fail(std::string message);
  bool IsDone() const { return state == State::Done; }
  bool IsFailed() const { return state == State::Failed; }
  // The step's own progress (0..1) while it runs.
  void SetProgress(float progress);

  // min((weight * fractionalPart + doneCount) / totalCount, 1) in single precision; 1 for an empty
  // queue.
  static float GetProgress(float fractionalPart, int weight);

  static int AddProgressListener(std::function<void(float)> handler);
  static void RemoveProgressListener(int id);
  static int AddFinishListener(std::function<void()> handler);
  static void RemoveFinishListener(int id);
  // (tag, kind, message): the start-up sequence shows the player an error.
  using FailHandler = std::function<void(const std::string&, FailureKind, const std::string&)>;
  static int AddFailListener(FailHandler handler);
  static void RemoveFailListener(int id);

  // Real seconds a step may stay in Doing before it is reported; 120 by default.
  static void SetStallTimeout(double seconds);

  static int DoneCount();
  static int TotalCount();
  static std::size_t PendingCount();
  // Empties the queue, the counters and the subscribers; a running Execute ends at its next frame
  // without a notification (a restarted start-up, or the end of its owner).
  static void Clear();
  static void ResetForTesting() { Clear(); }

  const InitFunc initFunc;
  State state = State::Start;
  const int weight;
  const std::string tag;

 private:
  std::string failMessage_;
};
