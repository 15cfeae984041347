/*
 * Runs transform tweens through the engine's own frames, where Step counts frames of 1/60 s and
 * StepSeconds takes seconds, instead of calling the tween manager directly. The tests compare
 * positions half way and at the end, then turn to lifetime: tweens and sequences are tied to a
 * game object and vanish without callbacks when it is destroyed, and an engine reset drops them
 * too. Values at the end are mostly compared exactly, because a finished tween has to land on its
 * target and not merely near it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/tween/tweens.h"
#include "support/scene_fixture.h"

namespace {

using engine::Ease;
using engine::GameObject;
using engine::Tween;
using engine::Tweens;
using engine::Vector3;

class TransformTweenTest : public qmtest::SceneTest {
 protected:
  GameObject* go = GameObject::Create("mover");
  // Taken from go, so it has to be declared after it: members are initialised in declaration
  // order.
  engine::Transform* t = go->transform();
};

TEST_F(TransformTweenTest, RunsOnTheEngineClockAndEndsOnTheExactFrame) {
  int completes = 0;
  Tweens::LocalMove(t, {60, 30, 0}, 0.5f).SetEase(Ease::Linear).OnComplete([&] { ++completes; });
  // 15 frames are 0.25 s, half of the duration, so x is half of 60.
  Step(15);
  EXPECT_NEAR(t->localPosition().x, 30.0f, 1e-3f);
  Step(14);
  EXPECT_EQ(completes, 0);
  Step(1);  // frame 30 of 1/60 s
  EXPECT_EQ(completes, 1);
  EXPECT_EQ(t->localPosition(), Vector3(60, 30, 0));
}

TEST_F(TransformTweenTest, AxisTweensRunSideBySideAndRotationGoesBeyond360) {
  // Two tweens share one position, so each must write its own axis and leave the other's progress
  // alone.
  Tweens::LocalMoveX(t, 100.0f, 1.0f).SetEase(Ease::Linear);
  Tweens::LocalMoveY(t, -50.0f, 0.5f).SetEase(Ease::Linear);
  Tweens::RotateZ(t, 720.0f, 1.0f).SetEase(Ease::Linear);
  Tweens::Scale(t, 3.0f, 1.0f).SetEase(Ease::Linear);
  StepSeconds(0.5);
  EXPECT_NEAR(t->localPosition().x, 50.0f, 1e-3f);
  EXPECT_NEAR(t->localPosition().y, -50.0f, 1e-3f);
  // Half of 720 reads as 360 and not as 0: the angle is kept unwrapped.
  EXPECT_NEAR(t->localRotationZ(), 360.0f, 1e-2f);
  StepSeconds(0.5);
  EXPECT_EQ(t->localPosition(), Vector3(100, -50, 0));
  EXPECT_EQ(t->localRotationZ(), 720.0f);
  EXPECT_EQ(t->localScale(), Vector3(3, 3, 3));
}

TEST_F(TransformTweenTest, WorldAxisMovesUnderAScaledMovingParentOnTheirOwnEasings) {
  // A coin flying to a counter: its parent is scaled and offset, x eases in, y eases out.
  GameObject* parent = GameObject::Create("layer");
  parent->transform()->SetLocalPosition({100, 200, 0});
  parent->transform()->SetLocalScale({2, 2, 1});
  GameObject* coin = GameObject::Create("coin", parent->transform());
  engine::Transform* c = coin->transform();
  // The coin starts at its parent's origin, world (100, 200), and the targets are world values
  // that must be converted through the parent's scale of 2.
  Tweens::MoveX(c, 300.0f, 1.0f).SetEase(Ease::InSine);
  Tweens::MoveY(c, 0.0f, 1.0f).SetEase(Ease::OutSine);
  Step(30);
  // With the usual sine curves at half time, x has covered about 0.29 of its way (near 159) and y
  // about 0.71 (near 59).
  const Vector3 half = c->position();
  EXPECT_LT(half.x, 100.0f + 200.0f * 0.5f);  // in: less than half way
  EXPECT_LT(half.y, 200.0f - 200.0f * 0.5f);  // out: more than half way down
  Step(30);
  EXPECT_NEAR(c->position().x, 300.0f, 1e-3f);
  EXPECT_NEAR(c->position().y, 0.0f, 1e-3f);
  EXPECT_NEAR(c->localPosition().x, 100.0f, 1e-3f);  // (300 - 100) / 2
}

TEST_F(TransformTweenTest, UnscaledTweenIgnoresTheTimeScale) {
  Tweens::LocalMoveX(t, 10.0f, 0.5f).SetEase(Ease::Linear).SetUpdate(engine::UpdateType::Unscaled);
  Tweens::ScaleX(t, 2.0f, 0.5f).SetEase(Ease::Linear);
  // Set after both tweens exist, so it also affects ones already made. The scaled one then gets no
  // time at all and its scale stays at 1.
  engine::Time::SetTimeScale(0.0);
  StepSeconds(0.25);
  EXPECT_NEAR(t->localPosition().x, 5.0f, 1e-3f);
  EXPECT_EQ(t->localScale().x, 1.0f);
}

TEST_F(TransformTweenTest, DestroyingTheTargetMidTweenEndsItSilently) {
  int calls = 0;
  // Update, complete and kill share one counter, so whichever of them runs will show.
  Tween move =
      Tweens::LocalMove(t, {100, 0, 0}, 1.0f).OnUpdate([&] { ++calls; }).OnComplete([&] { ++calls; }).OnKill([&] {
        ++calls;
      });
  auto seq = Tweens::CreateSequence(engine::TweenTarget::Of(go));
  seq.Append(Tweens::Scale(t, 2.0f, 1.0f)).AppendCallback([&] { ++calls; });
  Step(10);
  // Forget the updates of the first ten frames; from here on the count covers the destruction
  // alone.
  calls = 0;
  // Copied now because t must not be read once the object is gone.
  const auto id = t->instanceId();
  engine::Destroy(go);  // gone at the end of this frame; the transform's memory goes with it
  Step(1);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(seq.IsActive());
  // Asking a dead handle, or a dead target's id, to complete must neither write to the transform
  // nor run callbacks.
  move.Kill(true);
  Tweens::Kill(id, true);
  // Longer than both the move and the sequence, so a survivor would have reached its callbacks.
  StepSeconds(2.0);
  EXPECT_EQ(calls, 1) << "only the update of the frame in which Destroy was asked";
  EXPECT_EQ(engine::TweenManager::ActiveCount(), 0);
}

TEST_F(TransformTweenTest, SequenceCallbackNeverRunsAfterItsScreenIsDestroyed) {
  GameObject* screen = GameObject::Create("Screen");
  int calls = 0;
  // OnKill counts too: losing the owner ends the sequence without it.
  Tweens::CreateSequence(screen).AppendInterval(0.5f).AppendCallback([&] { ++calls; }).OnKill([&] { ++calls; });
  Step(5);
  engine::Destroy(screen);
  StepSeconds(1.0);
  EXPECT_EQ(calls, 0);

  // An owner cannot be left out by accident: a null one is refused and logged.
  qmtest::LogRecorder logs;
  // The cast gives the null a type, so the game object form of the call is chosen. The refused
  // handle still accepts AppendInterval and reads as inactive.
  EXPECT_FALSE(Tweens::CreateSequence(static_cast<GameObject*>(nullptr)).AppendInterval(1.0f).IsActive());
  EXPECT_TRUE(logs.Contains("owner"));
  EXPECT_EQ(engine::TweenManager::ActiveCount(), 0);
}

TEST_F(TransformTweenTest, PathTweenFollowsThePointsAtConstantSpeed) {
  t->SetLocalPosition({0, 0, 0});
  // The first point is where the object is; the path does not add it twice.
  Tweens::LocalPath(t, {{0, 0, 0}, {100, 100, 0}, {200, 0, 0}}, 1.0f, 10).SetEase(Ease::Linear);
  // The two legs are equally long, so at constant speed half the time is the middle point, (100,
  // 100).
  StepSeconds(0.5);
  EXPECT_NEAR(t->localPosition().x, 100.0f, 0.5f);
  EXPECT_NEAR(t->localPosition().y, 100.0f, 0.5f);
  StepSeconds(0.5);
  EXPECT_EQ(t->localPosition(), Vector3(200, 0, 0));

  // From elsewhere: the path starts at the current position.
  t->SetLocalPosition({-100, 0, 0});
  Tweens::LocalPath(t, {{0, 0, 0}}, 1.0f).SetEase(Ease::Linear);
  StepSeconds(0.5);
  EXPECT_NEAR(t->localPosition().x, -50.0f, 0.5f);
}

TEST_F(TransformTweenTest, JumpArcsAndLandsAndPunchAndShakeComeBackToRest) {
  Tweens::LocalJump(t, {100, 0, 0}, 40.0f, 1, 1.0f).SetEase(Ease::Linear);
  // The top of a single jump is at half time: x is half way and y has the full height of 40.
  StepSeconds(0.5);
  EXPECT_NEAR(t->localPosition().x, 50.0f, 1e-2f);
  EXPECT_NEAR(t->localPosition().y, 40.0f, 1e-2f);
  StepSeconds(0.5);
  EXPECT_EQ(t->localPosition(), Vector3(100, 0, 0));

  float peak = 0.0f;
  Tweens::PunchScale(t, {0.5f, 0.5f, 0}, 0.6f, 6, 0.5f).OnUpdate([&] { peak = std::max(peak, t->localScale().x); });
  auto shake = Tweens::ShakeLocalPosition(t, {10, 10, 0}, 0.6f, 20);
  float farthest = 0.0f;
  shake.OnUpdate([&] {
    // Measured from (100, 0), where the jump above has left the object, and per axis because the
    // strength is given per axis.
    farthest = std::max(farthest, std::max(std::abs(t->localPosition().x - 100.0f), std::abs(t->localPosition().y)));
  });
  // A little past 0.6 s, so both effects have finished and the rest values can be compared
  // exactly.
  StepSeconds(0.65);
  // The bounds show that the punch really moved the scale, yet added no more than its 0.5 to the
  // resting 1.
  EXPECT_GT(peak, 1.2f);
  EXPECT_LE(peak, 1.5f);
  EXPECT_GT(farthest, 0.0f);
  EXPECT_LE(farthest, 10.0f);
  EXPECT_EQ(t->localScale(), Vector3(1, 1, 1));
  EXPECT_EQ(t->localPosition(), Vector3(100, 0, 0));
}

TEST_F(TransformTweenTest, EngineResetDropsEveryTween) {
  Tweens::Float(
      go, [] { return 0.0f; }, [](float) {}, 1.0f, 10.0f);
  Tweens::CreateSequence(go).AppendInterval(10.0f);
  Step(1);
  // The interval is part of its sequence and is not counted as a tween of its own.
  EXPECT_EQ(engine::TweenManager::ActiveCount(), 2);
  engine::Engine::Get().Reset();
  EXPECT_EQ(engine::TweenManager::ActiveCount(), 0);
  // And the next tween hooks in again.
  GameObject* other = GameObject::Create("other");
  Tweens::LocalMoveX(other->transform(), 10.0f, 0.1f);
  // Twice the tween's length: it ends only if frames drive the manager again after the reset.
  StepSeconds(0.2);
  EXPECT_EQ(other->transform()->localPosition().x, 10.0f);
}

}  // namespace
