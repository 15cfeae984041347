/*
 * Checks single tweens on a plain float, stepping the manager by hand so that frame lengths are
 * exact. Box supplies the value, an id and a liveness flag, and Recorded logs start, complete and
 * kill in one list, so a test can compare both the value and the order of callbacks. Together the
 * cases fix the rules of a tween's life: leftover time carries over, a finished or completed tween
 * logs complete before kill, a lost target ends it silently, and handles to dead tweens do
 * nothing. The manager is shared static state and is cleared around the tests.
 */
#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/tween/tweens.h"
#include "support/log_recorder.h"

namespace {

using engine::Ease;
using engine::LoopType;
using engine::Tween;
using engine::TweenManager;
using engine::Tweens;

// A float property and a liveness flag standing in for a scene object.
struct Box {
  float value = 0.0f;
  bool alive = true;
  // Boxes share this id by default, so a test that kills by id must give its boxes different ones.
  std::uint64_t id = 7;

  engine::TweenTarget Target() {
    // The lambda keeps a pointer to the Box, so the Box must stay where it is for as long as its
    // tweens are stepped.
    return engine::TweenTarget::Custom(id, [this] { return alive; });
  }
  Tween To(float end, float duration) {
    return Tweens::To<float>([this] { return value; }, [this](const float& v) { value = v; }, end, duration, Target())
        .SetEase(Ease::Linear);
  }
};

class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override { TweenManager::Clear(); }
  void TearDown() override { TweenManager::Clear(); }
  static void Step(float dt, int frames = 1) {
    for (int i = 0; i < frames; ++i) TweenManager::Step(dt, dt);
  }
  std::vector<std::string> log;
  Tween Recorded(Tween t) {
    return t.OnStart([this] { log.push_back("start"); })
        .OnComplete([this] { log.push_back("complete"); })
        .OnKill([this] { log.push_back("kill"); });
  }
};

TEST_F(TweenTest, ReachesEndExactlyOnTheFrameTheDurationIsUsedUp) {
  Box box;
  auto t = Recorded(box.To(10.0f, 1.0f));
  Step(0.1f, 9);
  EXPECT_NEAR(box.value, 9.0f, 1e-4f);
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));
  Step(0.1f);  // ten steps of 0.1 sum to a hair under 1 s in floating point
  EXPECT_EQ(box.value, 10.0f);
  // A normal end runs OnKill too, after OnComplete.
  EXPECT_EQ(log, (std::vector<std::string>{"start", "complete", "kill"}));
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(TweenTest, DelayLeftoverCarriesIntoTheFirstStepAndStartValueIsReadAfterDelay) {
  Box box;
  box.To(10.0f, 1.0f).SetDelay(0.25f);
  Step(0.2f);
  box.value = 2.0f;  // moved during the delay: the tween starts from here
  Step(0.3f);        // 0.05 s into the delay's leftover plus 0.25 s of play
  // 0.5 s less the 0.25 s delay leaves 0.25 s of play. The end stays at 10, so the way from 2 is 8
  // long and the value is 4.
  EXPECT_NEAR(box.value, 2.0f + 8.0f * 0.25f, 1e-5f);
}

// The three ways a tween ends and what each runs.
TEST_F(TweenTest, KillSemantics) {
  struct Case {
    const char* name;
    int how;  // 0 Kill(false), 1 Kill(true), 2 run to the end
    std::vector<std::string> expected;
    float endValue;
  };
  const Case cases[] = {
      {"kill without completing", 0, {"start", "kill"}, 5.0f},
      {"kill completing", 1, {"start", "complete", "kill"}, 10.0f},
      {"normal completion", 2, {"start", "complete", "kill"}, 10.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp ran once for the whole table, so manager and log are reset for each case.
    TweenManager::Clear();
    log.clear();
    Box box;
    auto t = Recorded(box.To(10.0f, 1.0f));
    Step(0.5f);
    if (c.how == 0) t.Kill(false);
    if (c.how == 1) t.Kill(true);
    // For the two kills the log must be full before another step; a normal completion still needs
    // one.
    if (c.how < 2) {
      EXPECT_EQ(log, c.expected) << "OnKill runs inside the call";
    }
    // The first step brings the untouched tween to its end, the second shows that nothing runs
    // again.
    Step(0.5f, 2);
    EXPECT_EQ(log, c.expected);
    EXPECT_EQ(box.value, c.endValue);
    EXPECT_FALSE(t.IsActive());
    t.Kill(true);  // a dead handle does nothing
    EXPECT_EQ(log, c.expected);
  }
}

TEST_F(TweenTest, KillCompletingBeforeStartRunsStartThenCompleteThenKill) {
  Box box;
  auto t = Recorded(box.To(10.0f, 1.0f).SetDelay(3.0f));
  // No step has run, so this skips the 3 s delay. OnStart still comes first, so a completed tween
  // has also been started.
  t.Kill(true);
  EXPECT_EQ(box.value, 10.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "complete", "kill"}));
}

TEST_F(TweenTest, KillFromInsideOnCompleteRunsOnKillOnce) {
  for (bool complete : {false, true}) {
    SCOPED_TRACE(complete);
    TweenManager::Clear();
    Box box;
    int completes = 0, kills = 0;
    Tween t = box.To(1.0f, 0.5f);
    // The tween is killed from its own completion. With `complete` true this could complete it a
    // second time, so both counters have to stay at one.
    t.OnComplete([&] {
       ++completes;
       t.Kill(complete);
     }).OnKill([&] { ++kills; });
    Step(0.5f, 3);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(kills, 1);
  }
}

TEST_F(TweenTest, TargetDestroyedMidTweenEndsItWithoutCallbacks) {
  Box box;
  auto t = Recorded(box.To(10.0f, 1.0f));
  Step(0.5f);
  box.alive = false;
  EXPECT_FALSE(t.IsActive()) << "reads as gone at once, before the next step";
  // A marker value: a write by the tween during the next steps would replace it.
  box.value = -1.0f;
  Step(0.5f, 2);
  EXPECT_EQ(box.value, -1.0f) << "the dead target is never written";
  // Neither complete nor kill is logged, unlike after Kill(false), which does run OnKill.
  EXPECT_EQ(log, (std::vector<std::string>{"start"}));
  EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(TweenTest, LoopsRestartAndYoyo) {
  Box restart, yoyo;
  int restartSteps = 0;
  restart.To(10.0f, 1.0f).SetLoops(3, LoopType::Restart).OnStepComplete([&] { ++restartSteps; });
  yoyo.To(10.0f, 1.0f).SetLoops(2, LoopType::Yoyo);
  // Both are 0.25 s into pass two: the restart counts up again to 2.5, the yoyo comes down from 10
  // to 7.5.
  Step(1.25f);
  EXPECT_NEAR(restart.value, 2.5f, 1e-4f);
  EXPECT_NEAR(yoyo.value, 7.5f, 1e-4f);
  EXPECT_EQ(restartSteps, 1);
  Step(0.25f);
  EXPECT_NEAR(yoyo.value, 5.0f, 1e-4f);
  // 3.5 s in total, past both lengths of 3 s and 2 s.
  Step(2.0f);
  EXPECT_EQ(restart.value, 10.0f);
  EXPECT_EQ(yoyo.value, 0.0f) << "an even yoyo ends where it began";
  EXPECT_EQ(restartSteps, 3);
  EXPECT_EQ(TweenManager::ActiveCount(), 0);
}

TEST_F(TweenTest, EndlessLoopKilledCompletingLandsOnTheEndValue) {
  Box box;
  auto t = box.To(10.0f, 1.0f).SetLoops(-1, LoopType::Yoyo);
  EXPECT_TRUE(std::isinf(t.Duration()));
  Step(1.5f);  // on the way back
  EXPECT_TRUE(t.IsPlaying());
  // The value is about 5 and falling here. With no last pass to play, completing goes to the end
  // value and not back to the start.
  t.Kill(true);
  EXPECT_EQ(box.value, 10.0f);
}

TEST_F(TweenTest, RelativeFromAndSpeedBased) {
  Box rel, from, speed;
  rel.value = 3.0f;
  // The end is an offset: 3 + 2 = 5, so half way is 4.
  rel.To(2.0f, 1.0f).SetRelative();
  from.value = 4.0f;
  // From swaps the ends: it plays from 10 to the 4 held at the call, so half way is 7. That 4 has
  // to be set beforehand.
  from.To(10.0f, 1.0f).From();
  EXPECT_EQ(from.value, 10.0f) << "From places the target at the from-value at once";
  speed.To(10.0f, 5.0f).SetSpeedBased();  // 10 units at 5 per second: 2 s
  Step(0.5f);
  EXPECT_NEAR(rel.value, 4.0f, 1e-5f);
  EXPECT_NEAR(from.value, 7.0f, 1e-5f);
  EXPECT_NEAR(speed.value, 2.5f, 1e-5f);
  Step(0.5f);
  EXPECT_EQ(rel.value, 5.0f);
  EXPECT_EQ(from.value, 4.0f);
  EXPECT_NEAR(speed.value, 5.0f, 1e-5f);
  Step(1.0f);
  EXPECT_EQ(speed.value, 10.0f);
}

TEST_F(TweenTest, UnscaledTweensFollowRealTimeAndPausedOnesWait) {
  Box scaled, unscaled, paused;
  scaled.To(1.0f, 1.0f);
  unscaled.To(1.0f, 1.0f).SetUpdate(engine::UpdateType::Unscaled);
  auto p = paused.To(1.0f, 1.0f);
  p.Pause();
  TweenManager::Step(0.0f, 0.5f);  // time scale 0: the game clock stands still
  EXPECT_EQ(scaled.value, 0.0f);
  EXPECT_NEAR(unscaled.value, 0.5f, 1e-5f);
  // Paused and dead are different states: a paused tween does not play but stays active.
  EXPECT_FALSE(p.IsPlaying());
  EXPECT_TRUE(p.IsActive());
  p.Play();
  Step(0.5f);
  EXPECT_NEAR(paused.value, 0.5f, 1e-5f);
}

TEST_F(TweenTest, KillByTargetReachesOnlyThatTargetsTweens) {
  Box a, b;
  b.id = 8;
  auto ta = Recorded(a.To(1.0f, 1.0f));
  auto tb = b.To(1.0f, 1.0f);
  Step(0.5f);
  // The result is the number of tweens killed. Afterwards KillAll finds just b's.
  EXPECT_EQ(Tweens::Kill(a.id, true), 1);
  EXPECT_EQ(a.value, 1.0f);
  EXPECT_EQ(log, (std::vector<std::string>{"start", "complete", "kill"}));
  EXPECT_TRUE(tb.IsActive());
  EXPECT_EQ(Tweens::KillAll(), 1);
  EXPECT_FALSE(tb.IsActive());
}

TEST_F(TweenTest, ChangingTheListDuringAStep) {
  Box a, b, c;
  // Declared ahead of the callback that captures them by reference; victim is filled in below,
  // before the first step can run it.
  Tween victim, late;
  a.To(1.0f, 0.25f).OnComplete([&] {
    victim.Kill();            // removed during the walk: not stepped again
    late = c.To(1.0f, 1.0f);  // added during the walk: first stepped next frame
  });
  victim = b.To(1.0f, 1.0f);  // after `a`: the walk reaches it after a's callback
  Step(0.25f);
  EXPECT_EQ(b.value, 0.0f);
  EXPECT_EQ(c.value, 0.0f);
  EXPECT_TRUE(late.IsActive());
  Step(0.5f);
  EXPECT_NEAR(c.value, 0.5f, 1e-5f);
}

TEST_F(TweenTest, HandleToAFinishedTweenIsSafeToUse) {
  Tween empty;
  EXPECT_FALSE(empty.IsActive());
  empty.Kill(true);
  // Setters on an empty handle do nothing and can still be chained.
  empty.SetEase(Ease::OutBack).SetLoops(3).OnComplete([] {});
  EXPECT_EQ(empty.Duration(), 0.0f);
}

}  // namespace
