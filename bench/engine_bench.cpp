/*
 * Times a single engine step of a sixtieth of a second, first on an empty scene, then with 1000
 * rotating components that each run a coroutine. The gap between the figures is the cost of that
 * load.
 */
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/task.h"
#include "engine/time.h"

namespace {

class Spinner : public engine::Component {
 public:
  void Update() override {
    angle_ += 1.0f;
    transform()->SetLocalRotationZ(angle_);
  }

 private:
  float angle_ = 0.0f;
};

// Loops for good and co-owns the counter, so the count stays valid for as long as the coroutine
// exists.
engine::Task Ticker(std::shared_ptr<long> n) {
  for (;;) {
    ++*n;
    co_await engine::NextFrame();
  }
}

struct BenchScene {
  engine::FakeWallClock clock;
  BenchScene() {
    engine::Engine::Get().Reset();
    engine::Time::SetWallClock(&clock);
  }
  // The engine is reset while the clock still exists; the clock member is destroyed only after
  // this body.
  ~BenchScene() {
    engine::Engine::Get().Reset();
    engine::Time::SetWallClock(nullptr);
  }
};

void BM_EmptyFrame(benchmark::State& state) {
  BenchScene scene;
  for (auto _ : state) engine::Engine::Get().Step(1.0 / 60.0);
}
BENCHMARK(BM_EmptyFrame);

void BM_Frame1000ObjectsAnd1000Tasks(benchmark::State& state) {
  BenchScene scene;
  auto ticks = std::make_shared<long>(0);
  for (int i = 0; i < 1000; ++i) {
    auto* s = engine::GameObject::Create("obj")->AddComponent<Spinner>();
    s->StartCoroutine(Ticker(ticks));
  }
  for (auto _ : state) engine::Engine::Get().Step(1.0 / 60.0);
  benchmark::DoNotOptimize(*ticks);
}
BENCHMARK(BM_Frame1000ObjectsAnd1000Tasks);

}  // namespace
