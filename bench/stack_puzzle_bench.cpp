#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/singleton.h"
#include "core/ui_manager.h"
#include "data/puzzle_manager.h"
#include "data/stack_puzzle_data.h"
#include "data/tables/table_manager.h"
#include "engine/engine.h"
#include "engine/render/sdl_offscreen.h"
#include "engine/render/sdl_painter.h"
#include "engine/render/sdl_window.h"
#include "engine/storage.h"
#include "engine/time.h"
#include "engine/ui/screen.h"
#include "runtime/game_runtime.h"
#include "screens/meta/meta_screens.h"
#include "screens/stack/main_stack_puzzle_dialog.h"
#include "screens/stack/stack_letter_select_view.h"
#include "screens/stack/stack_screens.h"
#include "support/temp_dir.h"
#include "support/ui_driver.h"
#include "bench_window.h"

namespace {

// Seven answers of seven letters, one per row: a full 7 x 7 desk.
const std::vector<std::string> kAnswers = {"RAINBOW", "TEACHER", "KITCHEN", "BALANCE", "CAPTAIN", "DOLPHIN", "FREEDOM"};

Nivra::Json FullDesk() {
  std::vector<std::string> columns(7);
  for (const auto& word : kAnswers) {
    for (int x = 0; x < 7; ++x) columns[x] += word[x];
  }
  Nivra::Json answers = Nivra::Json::array();
  for (const auto& a : kAnswers) answers.push_back({{"answer", a}, {"states", std::vector<int>(7, 0)}});
  return {{"puzzleType", 0},
          {"id", 1},
          {"smallId", 0},
          {"freeNum", 1},
          {"maxCols", 7},
          {"freeReverseRate", 0},
          {"reverseRate", 0},
          {"sentence", "Seven long words"},
          {"answers", kAnswers},
          {"reverse", std::vector<int>(7, 0)},
          {"deskData", {{"maxCols", 7}, {"stackList", columns}, {"answersData", answers}, {"hintData", {{"dir", 0}}}}}};
}

// The Stack puzzle screen over a full 7 x 7 desk, headless, its entry fall over. The shipped atlases
// and fonts are loaded, so sprites of one page share a texture as in the game.
class PuzzleScene {
 public:
  PuzzleScene() : savedAssets(engine::Storage::StreamingAssetsPath()) {
    engine::Storage::SetStreamingAssetsPath(QM_ASSETS_DIR);
    engine::Engine::Get().Reset();
    engine::Time::SetWallClock(&clock);
    SingletonRegistry::ResetAllForTesting();
    std::vector<std::string> cells(38, "0");
    cells[0] = "1";
    std::string row;
    for (std::size_t i = 0; i < cells.size(); ++i) row += (i ? "\t" : "") + cells[i];
    TableManager::Instance().LoadOneTable("game_config", row + "\n");
    GameRuntime::Instance();
    UIManager::Instance();
    PuzzleManager::Instance();
    BasePuzzleModel::SetWordLookup([](const std::string&) { return false; });
    StackScreens::Register();
    MetaScreens::Register();
    Load();
  }
  ~PuzzleScene() {
    engine::Engine::Get().Reset();
    engine::Time::SetWallClock(nullptr);
    BasePuzzleModel::SetWordLookup(nullptr);
    engine::Storage::SetStreamingAssetsPath(savedAssets);
  }

  void Load() {
    if (dialog) UIManager::Instance()->ClearAllDialogs(false);
    StackPuzzleData data;
    data.FromSnapshot(FullDesk());
    benchmark::DoNotOptimize(PuzzleManager::Instance()->SaveSnapshot(PuzzleType::MainStack, data));
    dialog = UIManager::Instance()->PushDialog<MainStackPuzzleDialog>(MainStackPuzzleDialog::TEMPLATE_NAME);
    dialog->Init(1, engine::Color{1, 1, 1, 1}, 0);
    Frames(200);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Frame() {
    clock.Advance(1.0 / 60.0);
    engine::Engine::Get().Step(1.0 / 60.0);
  }
  // Out along row 3 to column 6 and back: a drag's path, its first point pressed.
  std::vector<engine::Vector2> PressDragPath() {
    std::vector<engine::Vector2> path;
    for (int x = 0; x < 7; ++x) path.push_back(At(x, 3));
    for (int x = 5; x > 0; --x) path.push_back(At(x, 3));
    driver.Press(path.front());
    return path;
  }
  // The bottom row held from end to end: a crush up to its release, which happens at the point given back.
  engine::Vector2 HoldBottomRow() {
    std::vector<engine::Vector2> row;
    for (int x = 0; x < 7; ++x) row.push_back(At(x, 0));
    driver.Press(row.front());
    driver.MoveTo(row.back());
    return row.back();
  }
  engine::Vector2 At(int x, int y) const {
    return qmtest::UIDriver::CenterOf(
        dialog->GetLetterBlockView(dialog->PuzzleData()->GetDeskData().PeekLetterBlock(x, y))->gameObject());
  }

  std::filesystem::path savedAssets;
  engine::FakeWallClock clock;
  qmtest::ScopedDataFolder folder;
  MainStackPuzzleDialog* dialog = nullptr;
  qmtest::UIDriver driver{[this] { Frame(); }};
};

// Nothing moves: the frame the player sees most. Goal: 1 % of a 16.7 ms frame (0.17 ms).
void BM_StackPuzzleIdleFrame(benchmark::State& state) {
  PuzzleScene scene;
  for (auto _ : state) scene.Frame();
}
BENCHMARK(BM_StackPuzzleIdleFrame)->Unit(benchmark::kMicrosecond);

// A drag on the full desk: every frame one pointer move along row 3, out to column 6 and back, so
// the line grows and shrinks, with its hover sounds and the preview. Goal: 5 % (0.8 ms).
void BM_StackPuzzleDragFrame(benchmark::State& state) {
  PuzzleScene scene;
  const std::vector<engine::Vector2> path = scene.PressDragPath();
  std::size_t i = 1;
  for (auto _ : state) {
    scene.driver.MoveTo(path[i]);
    i = (i + 1) % path.size();
  }
  state.counters["held"] = static_cast<double>(scene.dialog->selectedAnswerPosition.count);
}
BENCHMARK(BM_StackPuzzleDragFrame)->Unit(benchmark::kMicrosecond);

// The frames of a crush: the release of the bottom row's answer (judged, seven letters set flying,
// the 42 blocks above falling) and the 0.5 s after it. The level is rebuilt outside the timing.
// Goal: 5 % (0.8 ms) a frame.
void BM_StackPuzzleCrushFrame(benchmark::State& state) {
  PuzzleScene scene;
  constexpr int kFrames = 30;
  for (auto _ : state) {
    state.PauseTiming();
    scene.Load();
    const engine::Vector2 end = scene.HoldBottomRow();
    state.ResumeTiming();
    scene.driver.Release(end);
    scene.Frames(kFrames - 1);
  }
  state.counters["frame_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrames,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StackPuzzleCrushFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same three screens drawn by SDL's software renderer at 540 x 960, for comparison: 0 idle,
// 1 mid-drag (a line of seven held), 2 mid-crush (letters in flight, blocks falling).
void Pose(PuzzleScene& scene, int kind);

void BM_StackPuzzleSoftwareRenderer(benchmark::State& state) {
  engine::Screen::SetSize(540, 960);
  PuzzleScene scene;
  Pose(scene, static_cast<int>(state.range(0)));
  engine::SdlOffscreen out;
  if (!out.Resize(540, 960)) {
    state.SkipWithError("no software renderer");
    return;
  }
  out.DrawFrame(engine::Color::Black());
  for (auto _ : state) {
    out.DrawFrame(engine::Color::Black());
    benchmark::DoNotOptimize(out.painter().drawCalls());
  }
  state.counters["drawCalls"] = out.painter().drawCalls();
  engine::Screen::SetSize(1080, 1920);
}
BENCHMARK(BM_StackPuzzleSoftwareRenderer)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Puts the scene in the state of `kind`: 0 idle, 1 mid-drag (a line of seven held), 2 mid-crush.
void Pose(PuzzleScene& scene, int kind) {
  if (kind == 1) {
    scene.driver.Press(scene.At(0, 3));
    scene.driver.MoveTo(scene.At(6, 3));
  } else if (kind == 2) {
    scene.driver.Press(scene.At(0, 0));
    scene.driver.MoveTo(scene.At(6, 0));
    scene.driver.Release(scene.At(6, 0));
    scene.Frames(12);
  }
}

// The baseline of the one above: the same three frames' quads, on the same software renderer at
// 540 x 960, with a bare SDL call for each graphic.
void BM_BareSdlSoftwareRenderer(benchmark::State& state) {
  engine::Screen::SetSize(540, 960);
  PuzzleScene scene;
  Pose(scene, static_cast<int>(state.range(0)));
  engine::SdlOffscreen out;
  if (!out.Resize(540, 960)) {
    state.SkipWithError("no software renderer");
    return;
  }
  std::vector<engine::SdlPainter::DrawnBatch> frame;
  out.painter().RecordDraws(&frame);
  out.DrawFrame(engine::Color::Black());
  out.painter().RecordDraws(nullptr);
  SDL_Renderer* renderer = out.painter().renderer();
  for (auto _ : state) {
    qmbench::ReplayBare(renderer, frame);
    SDL_RenderFlush(renderer);
  }
  state.counters["drawCalls"] = static_cast<double>(frame.size());
  engine::Screen::SetSize(1080, 1920);
}
BENCHMARK(BM_BareSdlSoftwareRenderer)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// Whole window frames of the puzzle, process CPU (the rasteriser's threads included): arg 0 a drag
// (one pointer move along row 3 a frame, out to column 6 and back, the line growing and shrinking),
// arg 1 a crush (the bottom row released, the letters flying and 42 blocks falling for 0.5 s; the
// level rebuilt outside the timing). Each frame: events, the engine's step, draw and present. The
// second arg is the window's shape (qmbench::OpenShaped: 0 the canvas's, 1 wider than it).
void BM_StackPuzzleWindowFrame(benchmark::State& state) {
  std::unique_ptr<qmbench::BenchWindow> holder;
  qmbench::BenchWindow& stage = *qmbench::OpenShaped(holder, state.range(1));
  if (!stage.ok()) {
    state.SkipWithError(stage.why().c_str());
    return;
  }
  engine::SdlWindow& window = stage.window();
  PuzzleScene scene;
  auto frame = [&] {
    window.PollEvents();
    scene.Frame();
    window.DrawIfNeeded();
  };
  scene.driver = qmtest::UIDriver{frame};
  frame();
  window.Draw();
  long frames = 0;
  if (state.range(0) == 0) {
    const std::vector<engine::Vector2> path = scene.PressDragPath();
    std::size_t i = 1;
    for (auto _ : state) {
      scene.driver.MoveTo(path[i]);
      i = (i + 1) % path.size();
      ++frames;
    }
  } else {
    constexpr int kFrames = 30;
    for (auto _ : state) {
      state.PauseTiming();
      scene.Load();
      const engine::Vector2 end = scene.HoldBottomRow();
      state.ResumeTiming();
      scene.driver.Release(end);
      for (int f = 1; f < kFrames; ++f) frame();
      frames += kFrames;
    }
  }
  state.counters["frame_ms"] = benchmark::Counter(static_cast<double>(frames) / 1000.0,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["drawCalls"] = window.lastDrawCalls();
  state.SetLabel(qmbench::WindowLabel(window));
}
BENCHMARK(BM_StackPuzzleWindowFrame)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// The baseline of the window frames: the quads of a mid-drag (arg 0) and a mid-crush (arg 1) frame,
// recorded from our painter, drawn in the same window with a bare SDL call for each graphic and
// presented; the second arg the window's shape, as above.
void BM_BareSdlWindowFrame(benchmark::State& state) {
  std::unique_ptr<qmbench::BenchWindow> holder;
  qmbench::BenchWindow& stage = *qmbench::OpenShaped(holder, state.range(1));
  if (!stage.ok()) {
    state.SkipWithError(stage.why().c_str());
    return;
  }
  engine::SdlWindow& window = stage.window();
  PuzzleScene scene;
  window.PollEvents();
  Pose(scene, state.range(0) == 0 ? 1 : 2);
  qmbench::RunBareFrames(state, window, qmbench::RecordFrame(window));
}
BENCHMARK(BM_BareSdlWindowFrame)->ArgsProduct({{0, 1}, {0, 1}})->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace
