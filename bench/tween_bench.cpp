/*
 * Times whole engine frames of 1/60 s under three animation loads: endless tweens, short tweens
 * started before each step, and looping clip players. Each benchmark declares a scene guard first,
 * builds its objects once outside the timed loop, then steps the process-wide engine. The guard
 * has to outlive the last step, because the engine uses the clock it owns.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/tween/tweens.h"

namespace {

struct TweenBenchScene {
  engine::FakeWallClock clock;
  TweenBenchScene() {
    engine::Engine::Get().Reset();
    engine::Time::SetWallClock(&clock);
  }
  // The clock member dies only after this body, so it is still there during the reset and is
  // unhooked before it goes.
  ~TweenBenchScene() {
    engine::Engine::Get().Reset();
    engine::Time::SetWallClock(nullptr);
  }
};

// 10,000 endless tweens on 2,500 objects (move, scale, rotation, and a sequence of two steps), so
// every frame steps them all: the tween phase's cost per frame.
void BM_Frame10000Tweens(benchmark::State& state) {
  TweenBenchScene scene;
  for (int i = 0; i < 2500; ++i) {
    auto* t = engine::GameObject::Create("t")->transform();
    // Periods run from 1.0 to 1.6 s so the turns spread over frames: i = 9 gives 1.0 + 2 * 0.1 =
    // 1.2 s.
    engine::Tweens::LocalMove(t, {100, 50, 0}, 1.0f + i % 7 * 0.1f).SetLoops(-1, engine::LoopType::Yoyo);
    engine::Tweens::Scale(t, 2.0f, 0.8f).SetLoops(-1, engine::LoopType::Yoyo).SetEase(engine::Ease::OutBack);
    engine::Tweens::RotateZ(t, 720.0f, 2.0f).SetLoops(-1).SetEase(engine::Ease::Linear);
    // Fourth tween of the object, its two steps counted as one: 2,500 * 4 = 10,000.
    auto seq = engine::Tweens::CreateSequence(engine::TweenTarget::Of(t));
    seq.Append(engine::Tweens::LocalMoveX(t, 10.0f, 0.5f)).Append(engine::Tweens::LocalMoveY(t, 10.0f, 0.5f));
    seq.SetLoops(-1);
  }
  for (auto _ : state) engine::Engine::Get().Step(1.0 / 60.0);
  state.counters["tweens"] = engine::TweenManager::ActiveCount();
}
BENCHMARK(BM_Frame10000Tweens)->Unit(benchmark::kMillisecond);

// Making and finishing tweens: 1,000 short tweens started every frame (a burst of flying coins).
void BM_Start1000TweensPerFrame(benchmark::State& state) {
  TweenBenchScene scene;
  std::vector<engine::Transform*> targets;
  for (int i = 0; i < 1000; ++i) targets.push_back(engine::GameObject::Create("c")->transform());
  for (auto _ : state) {
    // 0.05 s is about three steps of 1/60 s, so new tweens overlap those of the frames before on
    // the same targets.
    for (auto* t : targets) engine::Tweens::LocalMove(t, {1, 1, 0}, 0.05f);
    engine::Engine::Get().Step(1.0 / 60.0);
  }
}
BENCHMARK(BM_Start1000TweensPerFrame)->Unit(benchmark::kMillisecond);

// 1,000 clip players, each looping a clip of four tracks on itself and two children.
void BM_Frame1000ClipPlayers(benchmark::State& state) {
  TweenBenchScene scene;
  auto clip = std::make_shared<engine::AnimationClip>("anim_bench", 1.0f, engine::WrapMode::Loop);
  clip->Scale("", {{0.0f, {1, 1, 1}}, {0.5f, {1.2f, 1.2f, 1}}, {1.0f, {1, 1, 1}}})
      .LocalPosition("a", {{0.0f, {0, 0, 0}}, {1.0f, {0, 40, 0}}})
      .RotationZ("a/b", {{0.0f, 0.0f}, {1.0f, 360.0f}})
      .Active("a/b", {{0.0f, true}, {0.9f, false}})
      .Event(0.5f, "half");
  for (int i = 0; i < 1000; ++i) {
    auto* root = engine::GameObject::Create("p");
    auto* a = engine::GameObject::Create("a", root->transform());
    engine::GameObject::Create("b", a->transform());
    auto* anim = root->AddComponent<engine::Animation>();
    anim->AddClip(clip);
    anim->AddEventListener([](const engine::AnimationEvent&) {});
    anim->Play("anim_bench");
    // Staggers the players over the one-second loop: i = 75 starts at 15/60 = 0.25 s. The event at
    // 0.5 s then comes due for 16 or 17 players a frame, not for all 1,000 at once.
    anim->GetState("anim_bench")->SetTime(static_cast<float>(i % 60) / 60.0f);
  }
  for (auto _ : state) engine::Engine::Get().Step(1.0 / 60.0);
}
BENCHMARK(BM_Frame1000ClipPlayers)->Unit(benchmark::kMillisecond);

}  // namespace
