#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/singleton.h"
#include "core/ui_manager.h"
#include "data/localization_manager.h"
#include "data/stack_map_builder.h"
#include "data/tables/table_manager.h"
#include "engine/engine.h"
#include "engine/render/redraw.h"
#include "engine/storage.h"
#include "engine/time.h"
#include "engine/ui/list_view.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "runtime/game_runtime.h"
#include "screens/stack/main_stack_map_dialog.h"
#include "screens/stack/stack_screens.h"
#include "support/temp_dir.h"
#include "bench_window.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// The Stack level map over the shipped tables of group 0 (60 chapters, 3000 levels), opened on a
// level in the middle, on a fake clock.
class MapScene {
 public:
  MapScene() : saved(engine::Storage::StreamingAssetsPath()) {
    engine::Engine::Get().Reset();
    engine::Time::SetWallClock(&clock);
    SingletonRegistry::ResetAllForTesting();
    engine::Storage::SetStreamingAssetsPath(QM_ASSETS_DIR);
    for (const char* table : {"game_config", "string", "stack_chapter", "stack_section", "background"}) {
      std::ifstream in(std::string(QM_SOURCE_DIR) + "/content/tables/0/" + table + ".txt", std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      TableManager::Instance().LoadOneTable(table, text.str());
    }
    GameRuntime* runtime = GameRuntime::Instance();
    runtime->SetStackMapData(StackMapBuilder::GenerateStackMapData(TableManager::Instance()));
    runtime->GetUserData().GetPuzzleRecord(PuzzleType::MainStack)->SetMaxLevel(1500);
    StackScreens::Register();
    UIManager::Instance();
    Step(2);
    map = UIManager::Instance()->PushDialog<MainStackMapDialog>(MainStackMapDialog::TEMPLATE_NAME);
    map->Init(PuzzleType::MainStack, 1500);
    Step(30);
    content = map->View()->listView2->gameObject()->GetComponent<engine::ScrollRect>()->content();
  }
  ~MapScene() {
    engine::Engine::Get().Reset();
    engine::Time::SetWallClock(nullptr);
    engine::Storage::SetStreamingAssetsPath(saved);
  }
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) {
      clock.Advance(kFrame);
      engine::Engine::Get().Step(kFrame);
    }
  }

  engine::FakeWallClock clock;
  qmtest::ScopedDataFolder folder;
  std::filesystem::path saved;
  MainStackMapDialog* map = nullptr;
  engine::RectTransform* content = nullptr;
};

// One frame of the map scrolled by 40 units (a brisk fling), back and forth over the whole list:
// rows come and go through the list's pool. "shown" is the number of chapter items alive.
void BM_StackMapScrollFrame(benchmark::State& state) {
  MapScene scene;
  float y = scene.content->anchoredPosition().y;
  float step = 40.0f;
  const float end = scene.content->rect().height;
  for (auto _ : state) {
    y += step;
    if (y > end || y < 0) step = -step;
    scene.content->SetAnchoredPosition({scene.content->anchoredPosition().x, y});
    scene.Step(1);
  }
  state.counters["shown"] = static_cast<double>(scene.map->View()->listView2->shownItems().size());
  state.counters["chapters"] = scene.map->View()->listView2->itemCount();
}
BENCHMARK(BM_StackMapScrollFrame)->Unit(benchmark::kMicrosecond);

// The same scroll in the game's window, process CPU (the rasteriser's threads included): each frame
// events, the move, the engine's step, draw and present. Arg 1: the baseline, the quads of one
// mid-scroll frame recorded from our painter and drawn with bare SDL calls.
void BM_StackMapWindowScrollFrame(benchmark::State& state) {
  qmbench::BenchWindow stage;
  if (!stage.ok()) {
    state.SkipWithError(stage.why().c_str());
    return;
  }
  engine::SdlWindow& window = stage.window();
  MapScene scene;
  window.PollEvents();
  float y = scene.content->anchoredPosition().y;
  float step = 40.0f;
  const float end = scene.content->rect().height;
  auto scroll = [&] {
    y += step;
    if (y > end || y < 0) step = -step;
    scene.content->SetAnchoredPosition({scene.content->anchoredPosition().x, y});
  };
  scroll();
  scene.Step(1);
  if (state.range(0) == 1) {
    qmbench::RunBareFrames(state, window, qmbench::RecordFrame(window));
    return;
  }
  window.Draw();
  for (auto _ : state) {
    window.PollEvents();
    scroll();
    scene.Step(1);
    window.DrawIfNeeded();
  }
  state.counters["drawCalls"] = window.lastDrawCalls();
  state.SetLabel(window.rendererName());
}
BENCHMARK(BM_StackMapWindowScrollFrame)->Arg(0)->Arg(1)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// One frame of the map left alone, and the share of such frames that still ask the window to draw
// (a window draws only those). Goal: 0.17 ms and no frame drawn.
void BM_StackMapIdleFrame(benchmark::State& state) {
  MapScene scene;
  scene.Step(60);
  engine::Redraw::Clear();
  long marked = 0;
  for (auto _ : state) {
    scene.Step(1);
    marked += engine::Redraw::pending() ? 1 : 0;
    engine::Redraw::Clear();
  }
  state.counters["drawnShare"] = static_cast<double>(marked) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StackMapIdleFrame)->Unit(benchmark::kMicrosecond);

// Opening the map on level 1500: the template, the list and the expanded chapter.
void BM_StackMapOpen(benchmark::State& state) {
  MapScene scene;
  for (auto _ : state) {
    UIManager::Instance()->ClearAllDialogs(false);
    auto* map = UIManager::Instance()->PushDialog<MainStackMapDialog>(MainStackMapDialog::TEMPLATE_NAME);
    map->Init(PuzzleType::MainStack, 1500);
    scene.Step(1);
  }
}
BENCHMARK(BM_StackMapOpen)->Unit(benchmark::kMillisecond);

}  // namespace
