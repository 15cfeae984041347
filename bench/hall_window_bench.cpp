// The hall at rest in the game's window, after the real start-up (shipped content, no server): what
// a frame costs the main thread when nothing on screen changes. Google Benchmark's CPU time is the
// benchmark thread's own, so the rasteriser's threads are left out, as they are idle anyway.

#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <memory>

#include "app/game_app.h"
#include "core/deploy_settings.h"
#include "core/event_manager.h"
#include "core/init_task.h"
#include "core/scene_events.h"
#include "core/singleton.h"
#include "data/project_config.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage.h"
#include "engine/web/web_client.h"
#include "support/temp_dir.h"
#include "bench_window.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The game started in `window` and left at the hall until its opening animations are over.
class HallInWindow {
 public:
  explicit HallInWindow(engine::SdlWindow& window) : window_(window) {
    engine::Log::SetConsoleEnabled(false);
    engine::Storage::SetStreamingAssetsPath(QM_ASSETS_DIR);
    for (const char* key : {"gameServerOrigin", "loginServerOrigin", "adboxServerOrigin"}) {
      DeploySettings::SetOverrideForTesting(key, "\"http://127.0.0.1:9\"");
    }
    ProjectConfig::ReloadForTesting();
    engine::Engine::Get().Reset();
    SingletonRegistry::ResetAllForTesting();
    InitTask::Clear();
    GameApp::Boot();
    auto listener = EventManager::Instance()->Listen<SceneEvents::SwitchToGameHallDialog>(
        [this](const SceneEvents::SwitchToGameHallDialog&) { reached_ = true; });
    for (int frame = 0; frame < 900 && !reached_; ++frame) Frame();
    listener.reset();
    // The hall's fade, logo and idle clips start within its first seconds.
    for (int frame = 0; frame < 600; ++frame) Frame();
  }
  ~HallInWindow() {
    engine::WebClient::Get().AbortAll();
    engine::Engine::Get().Quit();
    GameApp::Uninstall();
    engine::Engine::Get().Reset();
    InitTask::Clear();
  }
  HallInWindow(const HallInWindow&) = delete;
  HallInWindow& operator=(const HallInWindow&) = delete;

  bool reached() const { return reached_; }
  // One frame as the app's loop runs it: events, the engine's step, a draw only when something changed.
  bool Frame() {
    window_.PollEvents();
    engine::Engine::Get().Step(kFrame);
    return window_.DrawIfNeeded();
  }

 private:
  engine::SdlWindow& window_;
  qmtest::ScopedDataFolder folder_;
  bool reached_ = false;
};

// Arg 0: the hall's idle frame (goal 0.17 ms of the main thread); arg 1: the baseline, the same window
// doing nothing but taking its events. "drawnShare" is the share of frames that still drew;
// "components" how many components the scene holds, "stepping" how many of them the frame steps.
void BM_HallIdleWindowFrame(benchmark::State& state) {
  qmbench::BenchWindow stage;
  if (!stage.ok()) {
    state.SkipWithError(stage.why().c_str());
    return;
  }
  engine::SdlWindow& window = stage.window();
  HallInWindow hall(window);
  if (!hall.reached()) {
    state.SkipWithError("the hall was not reached in 900 frames");
    return;
  }
  long drawn = 0;
  if (state.range(0) == 1) {
    for (auto _ : state) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
      }
    }
  } else {
    for (auto _ : state) drawn += hall.Frame() ? 1 : 0;
  }
  state.counters["drawnShare"] = static_cast<double>(drawn) / static_cast<double>(state.iterations());
  state.counters["components"] = engine::Engine::Get().componentCount();
  state.counters["stepping"] = engine::Engine::Get().steppingCount();
  state.SetLabel(qmbench::WindowLabel(window));
}
BENCHMARK(BM_HallIdleWindowFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
