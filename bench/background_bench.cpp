// A skin change, at once and by each transition, with the shipped backgrounds and the software
// renderer taking the snapshots: the time of one change (its frames included) and the heap in use
// before and after, so a change that keeps pictures alive shows as growth.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <memory>

#include "core/singleton.h"
#include "engine/engine.h"
#include "engine/render/graphics.h"
#include "engine/render/render_texture.h"
#include "engine/render/sdl_graphics_backend.h"
#include "engine/time.h"
#include "runtime/background_templates.h"
#include "runtime/bg_manager.h"
#include "ui/background_stage.h"

namespace {

double HeapMb() { return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0); }

BGInfo Skin(int id, const char* resource) {
  BGInfo info;
  info.id = id;
  info.resourceName = resource;
  info.themeId = id % 4;
  return info;
}

void BM_SkinChange(benchmark::State& state) {
  const auto type = static_cast<BGChangeAnimType>(state.range(0));
  engine::FakeWallClock clock;
  engine::Engine::Get().Reset();
  SingletonRegistry::ResetAllForTesting();
  engine::Time::SetWallClock(&clock);
  engine::Graphics::SetBackend(std::make_unique<engine::SdlGraphicsBackend>());
  BackgroundTemplates::Register();
  BGManager* bg = BackgroundStage::Build();
  int frames = 0;
  auto change = [&](const BGInfo& to, BGChangeAnimType how) {
    bool done = false;
    bg->ChangeToBackgroud(to, how, [&](const BGInfo&) { done = true; });
    while (!done) {
      clock.Advance(1.0 / 60.0);
      engine::Engine::Get().Step(1.0 / 60.0);
      ++frames;
    }
    clock.Advance(1.0 / 60.0);
    engine::Engine::Get().Step(1.0 / 60.0);  // the old copy goes at the end of a frame
  };
  // Both pictures decoded once and a first change of each kind made, so the figures are steady.
  change(Skin(1, "Map_BG_YELLOWFLOWER_1"), BGChangeAnimType::Immediately);
  change(Skin(8, "Map_BG_NIGHTSKY_1"), type);
  change(Skin(1, "Map_BG_YELLOWFLOWER_1"), type);
  const double before = HeapMb();
  frames = 0;
  int changes = 0;
  for (auto _ : state) {
    change(changes % 2 == 0 ? Skin(8, "Map_BG_NIGHTSKY_1") : Skin(1, "Map_BG_YELLOWFLOWER_1"), type);
    ++changes;
  }
  const double after = HeapMb();
  state.counters["heap_before_mb"] = before;
  state.counters["heap_after_mb"] = after;
  state.counters["growth_kb_per_change"] = (after - before) * 1024.0 / std::max(1, changes);
  state.counters["frames_per_change"] = static_cast<double>(frames) / std::max(1, changes);
  engine::Engine::Get().Reset();
  SingletonRegistry::ResetAllForTesting();
  engine::RenderTexture::ClearPool();
  engine::Graphics::SetBackend(nullptr);
  engine::Time::SetWallClock(nullptr);
}
BENCHMARK(BM_SkinChange)
    ->ArgName("type")
    ->Arg(static_cast<int>(BGChangeAnimType::Immediately))
    ->Arg(static_cast<int>(BGChangeAnimType::Fade))
    ->Arg(static_cast<int>(BGChangeAnimType::Shift))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
