#include <benchmark/benchmark.h>

#include "core/singleton.h"
#include "data/puzzle_manager.h"
#include "data/stack_puzzle_data.h"
#include "data/stack_puzzle_model.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/storage.h"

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
