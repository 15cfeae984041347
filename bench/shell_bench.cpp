#include <benchmark/benchmark.h>

#include "core/event_manager.h"
#include "core/singleton.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "engine/engine.h"
#include "engine/time.h"
#include "runtime/reusable_game_object_manager.h"
#include "support/temp_dir.h"
#include "ui/common_prompt_layer.h"
#include "ui/common_top_layer.h"
#include "ui/ui_dialogs.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The shell's floating layers on a fake clock: the top bar (with its coin display, the flights' target)
// and the prompt layer.
class ShellScene {
 public:
  ShellScene() {
    engine::Engine::Get().Reset();
    engine::Time::SetWallClock(&clock);
    SingletonRegistry::ResetAllForTesting();
    UIDialogs::Register();
    UIManager::Instance();
    Step(1);
    CommonTopLayer::Load();
    CommonPromptLayer::Load();
    CommonTopLayer::SwitchState("Main_Dialog", TopFlags::SETTING_BTN_SHOW | TopFlags::SHOP_SHOW, true);
    Step(1);
  }
  ~ShellScene() {
    engine::Engine::Get().Reset();
    engine::Time::SetWallClock(nullptr);
  }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) {
      clock.Advance(kFrame);
      engine::Engine::Get().Step(kFrame);
    }
  }
  // Ten coins over 0.5 s each, 0.08 s apart, stepped until the last has landed.
  int Burst(bool explode) {
    bool done = false;
    EventManager::GlobalSend(UIEvents::PlayFlyCoinAnim::Create(
        50, {0, 0, 0}, {400, 850, 0}, 0.5f, nullptr, [&done] { done = true; }, 10, explode));
    int frames = 0;
    while (!done && frames < 600) {
      Step(1);
      ++frames;
    }
    return frames;
  }

  engine::FakeWallClock clock;
  qmtest::ScopedDataFolder folder;
};

// A burst of ten flying coins from start to the last landing, frames included; once the pool is warm a
// burst makes no new coin objects ("new_coins" stays 0).
void BM_ShellCoinBurst(benchmark::State& state) {
  const bool explode = state.range(0) != 0;
  ShellScene scene;
  scene.Burst(explode);
  ReusableGameObjectManager* pool = ReusableGameObjectManager::Instance();
  const int warm = pool->IdleCount("CoinFly_0");
  int frames = 0;
  for (auto _ : state) frames = scene.Burst(explode);
  state.counters["frames"] = frames;
  state.counters["new_coins"] = pool->IdleCount("CoinFly_0") - warm;
}
BENCHMARK(BM_ShellCoinBurst)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One frame of the shell at rest (bars shown, nothing flying): what the layers cost every frame.
void BM_ShellIdleFrame(benchmark::State& state) {
  ShellScene scene;
  for (auto _ : state) scene.Step(1);
}
BENCHMARK(BM_ShellIdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
