/*
 * Drives an animation player through simulated frames and checks what it leaves on a small
 * hierarchy of three nested objects. The fixture builds that hierarchy and a one-second clip; a
 * test adds clips, starts one, steps time, then reads positions, alpha, active flags and player
 * state. Together the tests pin down when a clip samples, stops, rewinds, loops or hands over to a
 * queued one, and how event listeners behave when objects are destroyed.
 */
#include "engine/animation/animation.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "support/scene_fixture.h"

namespace {

using engine::Animation;
using engine::AnimationClip;
using engine::GameObject;
using engine::Vector3;
using engine::WrapMode;

// A widget stand-in with a colour, registered like the real ones.
class Tint : public engine::Component {
 public:
  engine::Color color;
};

// An explicit length gives even a clip without tracks a duration, which the suffix lookup test
// relies on.
std::shared_ptr<AnimationClip> Clip(std::string name, float length, WrapMode mode = WrapMode::Once) {
  return std::make_shared<AnimationClip>(std::move(name), length, mode);
}

class AnimationTest : public qmtest::SceneTest {
 protected:
  AnimationTest() {
    // Alpha tracks reach a component through this getter and setter pair, so the type is
    // registered before any clip plays. The fixture is constructed anew for each test, so
    // registration is repeated.
    engine::ColorBindings::Register<Tint>([](const Tint& t) { return t.color; },
                                          [](Tint& t, engine::Color c) { t.color = c; });
    child = GameObject::Create("a", root->transform());
    grandchild = GameObject::Create("b", child->transform());
    tint = grandchild->AddComponent<Tint>();
    player = root->AddComponent<Animation>();
    // Each test starts playback itself, so no clip may begin on its own during the first step.
    player->playAutomatically = false;
  }
  // One second: the child slides 0 -> 100 in x, the grandchild fades in and shows up half way.
  std::shared_ptr<AnimationClip> Slide(std::string name = "anim_slide", WrapMode mode = WrapMode::Once) {
    auto clip = Clip(std::move(name), 1.0f, mode);
    // Paths are relative to the player's object: "a" is the child, "a/b" the grandchild below it,
    // and an empty path, used by other tests, is the player's own object.
    clip->LocalPosition("a", {{0.0f, {0, 0, 0}}, {1.0f, {100, 0, 0}}})
        .Alpha("a/b", {{0.0f, 0.0f}, {1.0f, 1.0f}})
        .Active("a/b", {{0.0f, false}, {0.5f, true}});
    return clip;
  }
  float X() const { return child->transform()->localPosition().x; }

  // Initialised before the constructor body runs, which needs it as the parent of the child and as
  // the player's owner.
  GameObject* root = GameObject::Create("root");
  GameObject* child;
  GameObject* grandchild;
  Tint* tint;
  Animation* player;
};

TEST_F(AnimationTest, PoseAtSampledTimes) {
  player->AddClip(Slide());
  ASSERT_TRUE(player->Play("anim_slide"));
  Step(15);  // 0.25 s
  EXPECT_NEAR(X(), 25.0f, 1e-3f);
  EXPECT_NEAR(tint->color.a, 0.25f, 1e-4f);
  EXPECT_FALSE(grandchild->activeSelf());
  Step(15);
  EXPECT_TRUE(grandchild->activeSelf());
  Step(30);
  EXPECT_EQ(X(), 100.0f);
  EXPECT_EQ(tint->color.a, 1.0f);
  EXPECT_FALSE(player->isPlaying()) << "a Once clip stops at its end";
  EXPECT_EQ(player->GetState("anim_slide")->time(), 0.0f) << "and is rewound";
  // Further frames would pull the child back to 0 if the rewound time were sampled after the stop.
  Step(10);
  EXPECT_EQ(X(), 100.0f) << "the end pose stays";
}

TEST_F(AnimationTest, JumpToEndThenDeactivateInTheSameFrameKeepsTheEndPose) {
  player->AddClip(Slide());
  auto* state = player->GetState("anim_slide");
  // Play must keep a time set beforehand; starting from 0 here would leave the child at 0 instead
  // of 100.
  state->SetTime(state->length());
  player->Play("anim_slide");
  root->SetActive(false);  // before any clip phase could run
  // No step has run yet, so deactivation itself has to apply the pending pose.
  EXPECT_EQ(X(), 100.0f);
  EXPECT_EQ(tint->color.a, 1.0f);
  EXPECT_TRUE(grandchild->activeSelf());
  Step(5);
  EXPECT_EQ(X(), 100.0f);
  root->SetActive(true);
  Step(1);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(X(), 100.0f);
}

TEST_F(AnimationTest, QueuedClipStartsWhenTheOthersComplete) {
  auto jump = Clip("anim_jump", 0.5f);
  jump->Scale("", {{0.0f, {1, 1, 1}}, {0.5f, {2, 2, 2}}});
  auto disappear = Clip("anim_disappear", 0.5f);
  disappear->Scale("", {{0.0f, {2, 2, 2}}, {0.5f, {0, 0, 0}}});
  player->AddClip(jump);
  player->AddClip(disappear);
  player->Rewind();
  player->Play("anim_jump");
  player->PlayQueued("anim_disappear");
  EXPECT_FALSE(player->IsPlaying("anim_disappear"));
  // Halfway through the 0.5 s jump the scale is 1 + 0.5 * (2 - 1) = 1.5, with the queued clip
  // still waiting.
  StepSeconds(0.25);
  EXPECT_NEAR(root->transform()->localScale().x, 1.5f, 1e-3f);
  StepSeconds(0.25);
  EXPECT_TRUE(player->IsPlaying("anim_disappear"));
  EXPECT_FALSE(player->IsPlaying("anim_jump"));
  StepSeconds(0.5);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_EQ(root->transform()->localScale(), Vector3(0, 0, 0));
  // Queued with nothing playing: at once.
  player->PlayQueued("anim_jump");
  EXPECT_TRUE(player->IsPlaying("anim_jump"));
}

TEST_F(AnimationTest, SuffixLookupFindsTheFirstStateInOrder) {
  player->AddClip(Clip("anim_Tab_hide", 1));
  player->AddClip(Clip("anim_Tab_show", 1));
  player->AddClip(Clip("anim_Other_show", 1));
  ASSERT_NE(player->FindStateWithSuffix("show"), nullptr);
  // Two names end in "show"; the one added first wins.
  EXPECT_EQ(player->FindStateWithSuffix("show")->name(), "anim_Tab_show");
  EXPECT_EQ(player->FindStateWithSuffix("_hide")->name(), "anim_Tab_hide");
  EXPECT_EQ(player->FindStateWithSuffix("missing"), nullptr);
  // The recorder has to exist before the failing Play call to catch its message.
  qmtest::LogRecorder logs;
  EXPECT_FALSE(player->Play("missing"));
  EXPECT_TRUE(logs.Contains("no clip named \"missing\""));
}

TEST_F(AnimationTest, NegativeSpeedPlaysBackwardsToTheStart) {
  player->AddClip(Slide());
  auto* state = player->GetState("anim_slide");
  state->speed = -1.0f;
  // Starting at the end gives the reversed clip its full second to run: after 0.25 s it is at
  // 0.75, so x is 75.
  state->SetTime(state->length());
  player->Play("anim_slide");
  StepSeconds(0.25);
  EXPECT_NEAR(X(), 75.0f, 1e-3f);
  StepSeconds(0.75);
  EXPECT_EQ(X(), 0.0f);
  EXPECT_FALSE(player->isPlaying());
  EXPECT_FALSE(grandchild->activeSelf());
}

TEST_F(AnimationTest, PlayStopsTheOthersAndLoopsAndClampForeverKeepPlaying) {
  player->AddClip(Slide("anim_loop", WrapMode::Loop));
  player->AddClip(Slide("anim_hold", WrapMode::ClampForever));
  player->Play("anim_loop");
  // 1.25 s wraps round the one-second loop to 0.25, hence x = 25.
  StepSeconds(1.25);
  EXPECT_NEAR(X(), 25.0f, 1e-2f);
  EXPECT_TRUE(player->IsPlaying("anim_loop"));
  player->Play("anim_hold");
  EXPECT_FALSE(player->IsPlaying("anim_loop"));
  EXPECT_EQ(player->GetState("anim_loop")->time(), 0.0f) << "stopping rewinds";
  // Three seconds is well past the clip's end, yet the state still counts as playing while it
  // holds the last pose.
  StepSeconds(3.0);
  EXPECT_EQ(X(), 100.0f);
  EXPECT_TRUE(player->IsPlaying("anim_hold"));
  player->Stop();
  EXPECT_FALSE(player->isPlaying());
}

TEST_F(AnimationTest, EventsFireOncePerPassIncludingAtTheStartAndAcrossLoops) {
  auto clip = Slide("anim_loop", WrapMode::Loop);
  clip->Event(0.0f, "begin").Event(0.5f, "half", "arg");
  player->AddClip(clip);
  std::vector<std::string> fired;
  // Name and argument are joined, so "half" with "arg" is recorded as "halfarg" and both are
  // checked at once.
  player->AddEventListener([&](const engine::AnimationEvent& e) { fired.push_back(e.name + e.argument); });
  player->Play("anim_loop");
  StepSeconds(0.5);
  EXPECT_EQ(fired, (std::vector<std::string>{"begin", "halfarg"}));
  // Time runs from 0.5 to 1.5, crossing the loop point at 1.0 and the half mark at 1.5, so each
  // event fires once more.
  StepSeconds(1.0);  // round the loop: its start again, then the half
  EXPECT_EQ(fired, (std::vector<std::string>{"begin", "halfarg", "begin", "halfarg"}));
}

TEST_F(AnimationTest, ListenerDestroyingThePlayersObjectStopsItSafely) {
  auto clip = Slide();
  clip->Event(0.1f, "boom");
  player->AddClip(clip);
  int after = 0;
  // Destroys the player while it is still dispatching the event. The second listener, registered
  // after this one, must then not be called.
  player->AddEventListener([&](const engine::AnimationEvent&) { engine::DestroyImmediate(root); });
  player->AddEventListener([&](const engine::AnimationEvent&) { ++after; });
  player->Play("anim_slide");
  StepSeconds(0.5);
  EXPECT_EQ(after, 0);
  // Looked up by name because the root pointer no longer refers to a live object.
  EXPECT_EQ(GameObject::Find("root"), nullptr);
}

TEST_F(AnimationTest, ListenerWithADestroyedOwnerIsSkipped) {
  auto clip = Slide();
  clip->Event(0.1f, "ping");
  player->AddClip(clip);
  GameObject* listenerObject = GameObject::Create("listener");
  int heard = 0;
  // The second argument ties the listener to an owner; once that object is destroyed, the event
  // passes it by though the player keeps running.
  player->AddEventListener([&](const engine::AnimationEvent&) { ++heard; }, listenerObject);
  engine::DestroyImmediate(listenerObject);
  player->Play("anim_slide");
  StepSeconds(0.5);
  EXPECT_EQ(heard, 0);
}

TEST_F(AnimationTest, DefaultClipPlaysAutomaticallyAndOnlyWhileActive) {
  GameObject* other = GameObject::Create("auto");
  auto* anim = other->AddComponent<Animation>();
  auto clip = Clip("anim_idle", 1.0f);
  clip->RotationZ("", {{0.0f, 0.0f}, {1.0f, 360.0f}});
  anim->SetClip(clip);
  EXPECT_EQ(anim->clip(), clip.get());
  Step(1);  // Start plays it; the same frame's clip phase moves it
  EXPECT_TRUE(anim->isPlaying());
  // Half of the one-second turn is about 180 degrees, so 170 leaves a margin. Stopping midway also
  // matters below: a clip that had ended would hold its angle even if inactive players did
  // advance.
  StepSeconds(0.5);
  float angle = other->transform()->localRotationZ();
  EXPECT_GT(angle, 170.0f);
  other->SetActive(false);
  StepSeconds(0.5);
  EXPECT_EQ(other->transform()->localRotationZ(), angle) << "an inactive player does not advance";
}

TEST_F(AnimationTest, UnscaledPlayerIgnoresTheTimeScale) {
  player->AddClip(Slide());
  player->unscaledTime = true;
  player->Play("anim_slide");
  // With scaled time frozen, any movement must come from unscaled time: 0.5 s of the slide gives x
  // near 50.
  engine::Time::SetTimeScale(0.0);
  StepSeconds(0.5);
  EXPECT_NEAR(X(), 50.0f, 0.5f);
}

}  // namespace
