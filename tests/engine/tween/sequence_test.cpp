/*
 * Plays sequences by feeding hand-picked deltas to TweenManager::Step, without a scene or the
 * engine clock, and checks where children sit on the timeline, which callbacks run and how a
 * sequence ends. Step01 children write their progress into v, while their callbacks and those from
 * Mark append to the one events list, so comparing that vector checks order across children and
 * sequence alike. The manager is static state, so the fixture clears it around the tests. A
 * timeline has to be laid out before its first step, since a started sequence refuses more
 * children.
 */
#include "engine/tween/sequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/tween/tweens.h"
#include "support/log_recorder.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Sequence;
using engine::Tween;
using engine::TweenManager;
using engine::Tweens;

class SequenceTest : public ::testing::Test {
 protected:
  void SetUp() override { TweenManager::Clear(); }
  // The tweens hold lambdas that capture this fixture, so they are dropped while v and events
  // still exist.
  void TearDown() override { TweenManager::Clear(); }
  static void Step(float dt, int frames = 1) {
    // Scaled and unscaled time get the same delta, so the update type makes no difference here.
    for (int i = 0; i < frames; ++i) TweenManager::Step(dt, dt);
  }

  // A linear 0 -> 1 tween of slot `i` that records its start and completion.
  Tween Step01(int i, float duration) {
    // Slots begin at 0 and the easing is linear, so a slot reads as the fraction of its own
    // duration already played.
    return Tweens::To<float>([this, i] { return v[i]; }, [this, i](const float& x) { v[i] = x; }, 1.0f, duration,
                             engine::TweenTarget::Unowned())
        .SetEase(Ease::Linear)
        .OnStart([this, i] { events.push_back("start" + std::to_string(i)); })
        .OnComplete([this, i] { events.push_back("complete" + std::to_string(i)); });
  }
  std::function<void()> Mark(std::string name) {
    return [this, name] { events.push_back(name); };
  }

  float v[4] = {0, 0, 0, 0};
  std::vector<std::string> events;
};

TEST_F(SequenceTest, FrameDeltaStraddlingTwoStepsCarriesLeftoverIntoTheNext) {
  auto s = Tweens::CreateUnownedSequence();
  s.Append(Step01(0, 0.5f)).Append(Step01(1, 0.5f));
  EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
  Step(0.4f);
  // 0.4 s of a 0.5 s child is 0.8.
  EXPECT_NEAR(v[0], 0.8f, 1e-5f);
  Step(0.2f);  // 0.1 s finishes the first step, 0.1 s goes into the second
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_NEAR(v[1], 0.2f, 1e-5f);
  EXPECT_EQ(events, (std::vector<std::string>{"start0", "complete0", "start1"}));
  Step(0.4f);
  EXPECT_EQ(v[1], 1.0f);
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, OneHugeStepRunsEveryStepInOrder) {
  auto s = Tweens::CreateUnownedSequence();
  s.Append(Step01(0, 0.5f)).AppendCallback(Mark("cb")).Append(Step01(1, 0.5f)).OnComplete(Mark("done"));
  // Five times the total length: the one step must still visit the steps in timeline order, and
  // the 4 s left over is dropped.
  Step(5.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"start0", "complete0", "cb", "start1", "complete1", "done"}));
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[1], 1.0f);
}

TEST_F(SequenceTest, JoinAndInsertPlaceStepsInParallel) {
  auto s = Tweens::CreateUnownedSequence();
  s.AppendInterval(0.5f)
      .Append(Step01(0, 1.0f))         // [0.5, 1.5]
      .Join(Step01(1, 0.5f))           // [0.5, 1.0]
      .Insert(0.25f, Step01(2, 0.5f))  // [0.25, 0.75]
      .InsertCallback(1.25f, Mark("at1.25"));
  // The length is the latest end among the children, max(1.5, 1.0, 0.75), and not the sum of their
  // durations.
  EXPECT_FLOAT_EQ(s.Duration(), 1.5f);
  Step(0.5f);
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_EQ(v[1], 0.0f);
  // Slot 2 began at 0.25, so at 0.5 it has played 0.25 of its 0.5 s, while the other two are just
  // at their start.
  EXPECT_NEAR(v[2], 0.5f, 1e-5f);
  Step(0.5f);
  EXPECT_NEAR(v[0], 0.5f, 1e-5f);
  EXPECT_EQ(v[1], 1.0f);
  EXPECT_EQ(v[2], 1.0f);
  EXPECT_TRUE(std::find(events.begin(), events.end(), "at1.25") == events.end());
  Step(0.25f);
  EXPECT_EQ(events.back(), "at1.25");
  Step(0.25f);
  EXPECT_EQ(v[0], 1.0f);
}

TEST_F(SequenceTest, PrependPushesTheTimelineLater) {
  auto s = Tweens::CreateUnownedSequence();
  // Each prepend shifts what is already there, giving "first" at 0, a gap to 0.25, slot 1 over
  // [0.25, 0.5] and slot 0 over [0.5, 1.0].
  s.Append(Step01(0, 0.5f)).Prepend(Step01(1, 0.25f)).PrependInterval(0.25f).PrependCallback(Mark("first"));
  EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
  Step(0.25f);
  // The step lands exactly on slot 1's start, and that alone does not fire its "start1".
  EXPECT_EQ(events, (std::vector<std::string>{"first"}));
  Step(0.25f);
  EXPECT_EQ(v[1], 1.0f);
  EXPECT_EQ(v[0], 0.0f);
  Step(0.25f);
  EXPECT_NEAR(v[0], 0.5f, 1e-5f);
}

TEST_F(SequenceTest, NestedSequencesWithLoopsFireTheirCallbacksEachPass) {
  auto inner = Tweens::CreateUnownedSequence();
  inner.Append(Step01(0, 0.5f)).AppendCallback(Mark("inner"));
  auto outer = Tweens::CreateUnownedSequence();
  outer.Append(inner).Append(Step01(1, 0.5f)).SetLoops(2, LoopType::Restart);
  outer.OnStepComplete(Mark("loop")).OnComplete(Mark("done"));
  EXPECT_FLOAT_EQ(outer.Duration(), 2.0f);
  Step(0.75f);
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_NEAR(v[1], 0.5f, 1e-5f);
  // 1.25 s in total is 0.25 s into pass two: slot 0 is half way, and slot 1 is back at 0 though
  // its turn has not come.
  Step(0.5f);  // into the second pass: a restart shows the start state again
  EXPECT_NEAR(v[0], 0.5f, 1e-5f);
  EXPECT_EQ(v[1], 0.0f);
  Step(0.75f);
  // The last pass reports "loop" as well, just before "done".
  EXPECT_EQ(events, (std::vector<std::string>{"start0", "complete0", "inner", "start1", "complete1", "loop", "start0",
                                              "complete0", "inner", "start1", "complete1", "loop", "done"}));
}

TEST_F(SequenceTest, YoyoSequencePlaysBackwardsWithoutChildCallbacks) {
  auto s = Tweens::CreateUnownedSequence();
  s.Append(Step01(0, 0.5f)).Append(Step01(1, 0.5f)).SetLoops(2, LoopType::Yoyo);
  // 0.25 s into the way back mirrors to timeline position 0.75, which is half way through slot 1.
  Step(1.25f);
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_NEAR(v[1], 0.5f, 1e-5f);
  Step(0.5f);
  EXPECT_NEAR(v[0], 0.5f, 1e-5f);
  EXPECT_EQ(v[1], 0.0f);
  Step(0.25f);
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"start0", "complete0", "start1", "complete1"}));
  EXPECT_FALSE(s.IsActive());
}

TEST_F(SequenceTest, KillCompletingRunsTheRestOfTheTimeline) {
  auto s = Tweens::CreateUnownedSequence();
  s.Append(Step01(0, 0.5f)).AppendCallback(Mark("cb")).Append(Step01(1, 0.5f));
  s.OnComplete(Mark("done")).OnKill(Mark("killed"));
  Step(0.25f);
  // Completing from 0.25 s plays what remains inside the call, callbacks included, and OnKill
  // comes last.
  s.Kill(true);
  EXPECT_EQ(v[0], 1.0f);
  EXPECT_EQ(v[1], 1.0f);
  EXPECT_EQ(events, (std::vector<std::string>{"start0", "complete0", "cb", "start1", "complete1", "done", "killed"}));
}

TEST_F(SequenceTest, KillWithoutCompletingStopsEverythingAtOnce) {
  auto s = Tweens::CreateUnownedSequence();
  s.Append(Step01(0, 0.5f)).AppendCallback(Mark("cb")).OnComplete(Mark("done")).OnKill(Mark("killed"));
  Step(0.25f);
  s.Kill(false);
  Step(1.0f);
  EXPECT_NEAR(v[0], 0.5f, 1e-5f);
  EXPECT_EQ(events, (std::vector<std::string>{"start0", "killed"}));
}

TEST_F(SequenceTest, CallbackKillingItsSequenceStopsTheRest) {
  Sequence s = Tweens::CreateUnownedSequence();
  // The callback sits at time 0, so the kill happens inside a step long enough to play the whole
  // 0.5 s child.
  s.AppendCallback([&] { s.Kill(); }).Append(Step01(0, 0.5f)).OnComplete(Mark("done"));
  Step(1.0f);
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_TRUE(events.empty());
}

TEST_F(SequenceTest, ChildWhoseTargetIsGoneIsSkippedAndTheSequenceGoesOn) {
  bool alive = true;
  auto s = Tweens::CreateUnownedSequence();
  s.Append(Step01(0, 0.5f).SetTarget(engine::TweenTarget::Custom(5, [&] { return alive; })))
      .Join(Step01(1, 0.5f))
      .OnComplete(Mark("done"));
  Step(0.25f);
  alive = false;
  Step(0.5f);
  // Slot 0 keeps the value it had when its target went, 0.25 / 0.5, while its neighbour runs to
  // the end.
  EXPECT_NEAR(v[0], 0.5f, 1e-5f);
  EXPECT_EQ(v[1], 1.0f);
  EXPECT_EQ(events.back(), "done");
}

TEST_F(SequenceTest, PlacedTweensAreDrivenOnlyByTheirSequence) {
  qmtest::LogRecorder logs;
  auto child = Step01(0, 1.0f);
  auto s = Tweens::CreateUnownedSequence();
  s.Append(child);
  child.Kill();
  EXPECT_TRUE(logs.Contains("killed with its sequence"));
  auto other = Tweens::CreateUnownedSequence();
  other.Append(child);  // already placed
  EXPECT_TRUE(logs.Contains("one sequence"));
  Step(0.5f);
  s.Append(Step01(1, 1.0f));  // started: the layout is fixed
  EXPECT_TRUE(logs.Contains("cannot take more steps"));
  EXPECT_NEAR(v[0], 0.5f, 1e-5f) << "stepped once, by the sequence";
  // The empty `other` completed during the step, so it no longer counts. The tween refused by `s`
  // lives on by itself.
  EXPECT_EQ(TweenManager::ActiveCount(), 2) << "the sequence and the refused tween";
}

TEST_F(SequenceTest, EmptySequenceCompletesOnItsFirstStep) {
  auto s = Tweens::CreateUnownedSequence();
  // Completion waits for a step even at zero length, so a callback attached after creation still
  // runs.
  s.OnComplete(Mark("done"));
  Step(0.016f);
  EXPECT_EQ(events, (std::vector<std::string>{"done"}));
}

}  // namespace
