/*
 * Drives the static InitTask queue frame by frame and checks the exact sequence of events it
 * emits. The fixture clears the queue, then registers listeners that turn progress, finish and
 * failure into short strings in one shared list. A test adds its steps, calls Run to start the
 * queue as a coroutine, advances frames with Step and compares what Take returns. Since Take
 * empties the list, a comparison covers just what happened since the previous one.
 */
#include "core/init_task.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/component.h"
#include "support/core_scene_test.h"
#include "support/log_recorder.h"

namespace {

// A bare component that exists to host the coroutine started by Run.
class Runner : public engine::Component {};

class InitTaskTest : public qmtest::CoreSceneTest {
 protected:
  InitTaskTest() {
    // The queue is static state shared between tests, so it is cleared before this test's
    // listeners go in.
    InitTask::ResetForTesting();
    // Five characters keep three decimals: 0.125000 becomes p0.125.
    InitTask::AddProgressListener([this](float p) { events.push_back("p" + std::to_string(p).substr(0, 5)); });
    InitTask::AddFinishListener([this] { events.push_back("finish"); });
    InitTask::AddFailListener([this](const std::string& tag, InitTask::FailureKind kind, const std::string& msg) {
      const char* what = kind == InitTask::FailureKind::Threw     ? "threw:"
                         : kind == InitTask::FailureKind::Stalled ? "stalled:"
                                                                  : "failed:";
      // Only a reported failure shows its message, so a thrown one reads threw:tables and a
      // reported one failed:puzzle manager(levels unreadable).
      events.push_back(what + tag + (kind == InitTask::FailureKind::Reported ? "(" + msg + ")" : ""));
    });
  }
  // The listeners capture this fixture, so the static queue must not keep them once it is gone.
  ~InitTaskTest() override { InitTask::ResetForTesting(); }

  // The queue runs up to its first wait inside StartCoroutine, so the first events are there
  // before any Step.
  void Run() { engine::GameObject::Create("Runtime")->AddComponent<Runner>()->StartCoroutine(InitTask::Execute()); }
  // The events of one frame, then cleared.
  std::vector<std::string> Take() {
    auto out = events;
    events.clear();
    return out;
  }

  std::vector<std::string> events;
  qmtest::LogRecorder log;
};

using Events = std::vector<std::string>;

TEST_F(InitTaskTest, WeightedStepsOnePerFrameThenFinish) {
  // The first pair fixes the element type for the two braced ones. The weights total 8, so
  // progress stands at 1/8, 7/8 and 8/8 after the three steps.
  for (auto [tag, weight] : {std::pair{"a", 1}, {"b", 6}, {"c", 1}}) {
    InitTask::AddTask([](const std::shared_ptr<InitTask>& t) { t->Done(); }, tag, weight);
  }
  Run();
  EXPECT_EQ(Take(), (Events{"p0.000", "p0.125"}));
  Step();
  EXPECT_EQ(Take(), (Events{"p0.875"}));
  Step();
  EXPECT_EQ(Take(), (Events{"p1.000"}));
  Step();
  // The finish event comes one frame after full progress, not together with it.
  EXPECT_EQ(Take(), (Events{"finish"}));
  Step(3);
  EXPECT_TRUE(Take().empty());
  EXPECT_TRUE(log.Contains("task a cost time: "));
  EXPECT_TRUE(log.Contains("task b cost time: "));
  EXPECT_TRUE(log.Contains("task c cost time: "));
}

TEST_F(InitTaskTest, StepFinishedLaterIsNoticedAtTheNextQueueStep) {
  std::shared_ptr<InitTask> pending;
  InitTask::AddTask([&](const std::shared_ptr<InitTask>& t) { pending = t; }, "login", 1);
  InitTask::AddTask([](const std::shared_ptr<InitTask>& t) { t->Done(); }, "next", 1);
  Run();
  EXPECT_EQ(Take(), (Events{"p0.000"}));
  ASSERT_TRUE(pending);
  EXPECT_EQ(pending->state, InitTask::State::Doing);
  Step(2);
  EXPECT_TRUE(Take().empty());
  pending->Done();
  // Done only marks the step; the queue sees the mark when it next resumes, so there is no event
  // yet.
  EXPECT_TRUE(Take().empty());
  Step();
  EXPECT_EQ(Take(), (Events{"p0.500"}));
  // Its time runs from its start to the frame that noticed the Done: three frames.
  bool found = false;
  for (const auto& [level, line] : log.Lines()) {
    auto at = line.find("task login cost time: ");
    if (at == std::string::npos) continue;
    found = true;
    // The number starts 22 characters on, which is the length of the searched text.
    EXPECT_NEAR(std::stod(line.substr(at + 22)), 3 * kFrame, 1e-3);
  }
  EXPECT_TRUE(found);
  Step();
  EXPECT_EQ(Take(), (Events{"p1.000"}));
  Step();
  EXPECT_EQ(Take(), (Events{"finish"}));
}

TEST_F(InitTaskTest, StepReportsItsOwnProgressWithinItsWeight) {
  InitTask::AddTask([](const std::shared_ptr<InitTask>& t) { t->Done(); }, "one", 1);
  InitTask::AddTask([](const std::shared_ptr<InitTask>& t) { t->SetProgress(0.5f); }, "six", 6);
  InitTask::AddTask([](const std::shared_ptr<InitTask>& t) { t->Done(); }, "last", 1);
  Run();
  Take();
  Step();
  // One finished weight plus half of six is 4 out of 8.
  EXPECT_EQ(Take(), (Events{"p0.500"}));
  EXPECT_FLOAT_EQ(InitTask::GetProgress(0.5f, 6), 0.5f);
}

TEST_F(InitTaskTest, EmptyQueueReportsFullProgressAndFinishesAtOnce) {
  // An empty queue has no total weight to divide by, so both calls answer 1 regardless of the
  // progress given.
  EXPECT_EQ(InitTask::GetProgress(0.0f, 1), 1.0f);
  EXPECT_EQ(InitTask::GetProgress(0.7f, 0), 1.0f);
  Run();
  EXPECT_EQ(Take(), (Events{"p1.000", "finish"}));
}

TEST_F(InitTaskTest, ThrowingStepIsLoggedAndReportedAndStopsTheQueue) {
  bool laterRan = false;
  InitTask::AddTask([](const std::shared_ptr<InitTask>& t) { t->Done(); }, "ok", 1);
  InitTask::AddTask([](const std::shared_ptr<InitTask>&) { throw std::runtime_error("tables missing"); }, "tables", 1);
  InitTask::AddTask(
      [&](const std::shared_ptr<InitTask>& t) {
        laterRan = true;
        t->Done();
      },
      "after", 1);
  Run();
  Step();
  // One of three equal weights is done, hence 0.333. The exception is caught on the queue's side
  // and does not come out of Step.
  EXPECT_EQ(Take(), (Events{"p0.000", "p0.333", "threw:tables"}));
  EXPECT_TRUE(log.Contains("[InitTask] task tables failed: tables missing"));
  Step(5);
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(laterRan);
}

TEST_F(InitTaskTest, StepFailingLaterFromACallbackStopsTheQueue) {
  std::shared_ptr<InitTask> pending;
  bool laterRan = false;
  InitTask::AddTask([&](const std::shared_ptr<InitTask>& t) { pending = t; }, "puzzle manager", 6);
  InitTask::AddTask(
      [&](const std::shared_ptr<InitTask>& t) {
        laterRan = true;
        t->Done();
      },
      "level map", 1);
  Run();
  Step(2);
  Take();
  // Called from outside the queue's coroutine, so the failure is reported on the next frame, like
  // a late Done.
  pending->Fail("levels unreadable");
  pending->Done();  // a late Done after the failure changes nothing
  Step();
  EXPECT_EQ(Take(), (Events{"failed:puzzle manager(levels unreadable)"}));
  EXPECT_TRUE(log.Contains("[InitTask] task puzzle manager failed: levels unreadable"));
  Step(3);
  EXPECT_TRUE(Take().empty());
  EXPECT_FALSE(laterRan);
}

TEST_F(InitTaskTest, StepThatNeverFinishesIsReportedOnceAndStillAwaited) {
  qmtest::LogRecorder log;
  InitTask::SetStallTimeout(1.0);
  std::shared_ptr<InitTask> pending;
  InitTask::AddTask([&](const std::shared_ptr<InitTask>& t) { pending = t; }, "server_time", 1);
  Run();
  Take();
  // 0.9 seconds stay under the limit of 1.0, and the 0.2 added below pass it.
  StepSeconds(0.9);
  EXPECT_TRUE(Take().empty());
  StepSeconds(0.2);
  EXPECT_EQ(Take(), (Events{"stalled:server_time"}));
  EXPECT_TRUE(log.Contains("[InitTask] task server_time is slow: still not done after"));
  EXPECT_FALSE(log.Contains("failed"));
  StepSeconds(2.0);
  EXPECT_TRUE(Take().empty());
  // The stall report did not end the step, so Done still completes it: one frame gives p1.000 and
  // the next gives finish.
  pending->Done();
  Step(2);
  EXPECT_EQ(Take(), (Events{"p1.000", "finish"}));
}

}  // namespace
