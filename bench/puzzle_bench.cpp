#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include "core/singleton.h"
#include "data/puzzle_manager.h"
#include "data/stack_puzzle_data.h"
#include "data/stack_puzzle_model.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/storage.h"
#include "framework/asset_bundle.h"

namespace {

struct ShippedBundle {
  ShippedBundle() : saved(engine::Storage::StreamingAssetsPath()) {
    engine::Log::SetFilter(engine::LogLevel::Warning);
    engine::Storage::SetStreamingAssetsPath(QM_ASSETS_DIR);
  }
  ~ShippedBundle() {
    engine::Storage::SetStreamingAssetsPath(saved);
    engine::Log::SetFilter(engine::LogLevel::Info);
  }
  std::filesystem::path saved;
};

// The puzzle manager's whole start-up load of the shipped bundle: opening and checking it, the
// word list and the 3,000 Stack levels (frames are stepped until the loading task completes).
void BM_PuzzleManagerLoadShippedBundle(benchmark::State& state) {
  ShippedBundle shipped;
  for (auto _ : state) {
    state.PauseTiming();
    engine::Engine::Get().Reset();
    state.ResumeTiming();
    bool done = false;
    PuzzleManager::Instance()->Init(0, [&done] { done = true; }, nullptr, [&done](const std::string&) { done = true; });
    while (!done) engine::Engine::Get().Step(1.0 / 60.0);
    benchmark::DoNotOptimize(PuzzleManager::Instance()->LevelCount());
  }
  if (PuzzleManager::Instance()->LevelCount() != 3000) state.SkipWithError("the shipped bundle did not load");
  engine::Engine::Get().Reset();
}
BENCHMARK(BM_PuzzleManagerLoadShippedBundle)->Unit(benchmark::kMillisecond);

double ThreadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// The start-up load of the shipped bundle as the game's frames see it: the CPU time of the costliest
// frame, against a quarter of a 60 Hz frame.
void BM_PuzzleManagerWorstStartupFrame(benchmark::State& state) {
  ShippedBundle shipped;
  double worstSum = 0;
  int frames = 0;
  for (auto _ : state) {
    engine::Engine::Get().Reset();
    bool done = false;
    PuzzleManager::Instance()->Init(0, [&done] { done = true; }, nullptr, [&done](const std::string&) { done = true; });
    double worst = 0;
    frames = 0;
    while (!done) {
      const double start = ThreadCpuMs();
      engine::Engine::Get().Step(1.0 / 60.0);
      worst = std::max(worst, ThreadCpuMs() - start);
      ++frames;
    }
    worstSum += worst;
  }
  if (PuzzleManager::Instance()->LevelCount() != 3000) state.SkipWithError("the shipped bundle did not load");
  state.counters["worst_frame_ms"] = worstSum / static_cast<double>(state.iterations());
  state.counters["goal_ms"] = 4.0;
  state.counters["frames"] = frames;
  engine::Engine::Get().Reset();
}
BENCHMARK(BM_PuzzleManagerWorstStartupFrame)->Unit(benchmark::kMillisecond);

// Heap of the loaded word list (the shipped one), against its goal of 2 MB.
void BM_WordListHeap(benchmark::State& state) {
  ShippedBundle shipped;
  std::string error;
  auto bundle = Nivra::AssetBundle::LoadFromFile(engine::Storage::StreamingAssetsPath() / PuzzleManager::BUNDLE_NAME, &error);
  const auto* entry = bundle ? bundle->Find(PuzzleManager::WORD_LIST_FILE) : nullptr;
  if (!entry) {
    state.SkipWithError(("no shipped word list: " + error).c_str());
    return;
  }
  const std::string_view text(reinterpret_cast<const char*>(entry->data->data()), entry->data->size());
  size_t heap = 0;
  size_t words = 0;
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks;
    auto set = std::make_unique<WordSet>(text);
    heap = mallinfo2().uordblks - before;
    words = set->Count();
    benchmark::DoNotOptimize(set);
  }
  state.counters["heap_mb"] = static_cast<double>(heap) / (1024.0 * 1024.0);
  state.counters["goal_mb"] = 2.0;
  state.counters["words"] = static_cast<double>(words);
}
BENCHMARK(BM_WordListHeap)->Unit(benchmark::kMillisecond);

// Judging a drawn line on a level of the shipped content: an extra word, looked up in the full
// word list (the slowest outcome: a right answer stops before the list).
void BM_JudgeLine(benchmark::State& state) {
  ShippedBundle shipped;
  engine::Engine::Get().Reset();
  bool done = false;
  PuzzleManager::Instance()->Init(0, [&done] { done = true; }, nullptr, [&done](const std::string&) { done = true; });
  while (!done) engine::Engine::Get().Step(1.0 / 60.0);
  engine::Random::InitState(5);
  StackPuzzleData data;
  data.FromSnapshot({{"id", 1},
                     {"maxCols", 5},
                     {"answers", {"CAT", "DOG"}},
                     {"reverse", {0, 0}},
                     {"deskData",
                      {{"maxCols", 5},
                       {"stackList", {"CD", "AO", "TG", "S"}},
                       {"answersData", {{{"answer", "CAT"}, {"states", {0, 0, 0}}}, {{"answer", "DOG"}, {"states", {0, 0, 0}}}}},
                       {"hintData", {{"dir", 0}}}}}});
  StackPuzzleModel model;
  model.Init(&data);
  const StackPuzzleDeskData::AnswerPosition line{StackPuzzleDeskData::AnswerDir::LeftToRight, 0, 0, 4};
  for (auto _ : state) {
    auto result = model.CheckResult(line);
    benchmark::DoNotOptimize(result.type);
  }
  if (model.CheckResult(line).type != StackPuzzleModel::LinkResultType::DuplicateExtra) state.SkipWithError("CATS not judged extra");
  engine::Engine::Get().Reset();
}
BENCHMARK(BM_JudgeLine);

}  // namespace
