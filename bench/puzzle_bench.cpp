#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>

#include "core/game_utils.h"
#include "core/singleton.h"
#include "data/puzzle_manager.h"
#include "data/stack_puzzle_data.h"
#include "data/stack_puzzle_model.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/storage.h"
#include "framework/asset_bundle.h"
#include "level_builder.h"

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
    PuzzleManager::Instance()->Init(
        0, [&done] { done = true; }, nullptr, [&done](const std::string&) { done = true; });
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
    PuzzleManager::Instance()->Init(
        0, [&done] { done = true; }, nullptr, [&done](const std::string&) { done = true; });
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
  auto bundle =
      Nivra::AssetBundle::LoadFromFile(engine::Storage::StreamingAssetsPath() / PuzzleManager::BUNDLE_NAME, &error);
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
  PuzzleManager::Instance()->Init(
      0, [&done] { done = true; }, nullptr, [&done](const std::string&) { done = true; });
  while (!done) engine::Engine::Get().Step(1.0 / 60.0);
  engine::Random::InitState(5);
  StackPuzzleData data;
  data.FromSnapshot(
      {{"id", 1},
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
  if (model.CheckResult(line).type != StackPuzzleModel::LinkResultType::DuplicateExtra)
    state.SkipWithError("CATS not judged extra");
  engine::Engine::Get().Reset();
}
BENCHMARK(BM_JudgeLine);

// The 3,000 shipped levels, each laid out as a new level starts, with its model bound and one line
// that reads a right answer: what judging finds in memory when the player's levels are many.
struct LaidOutLevels {
  LaidOutLevels() {
    engine::Engine::Get().Reset();
    bool done = false;
    PuzzleManager::Instance()->Init(
        0, [&done] { done = true; }, nullptr, [&done](const std::string&) { done = true; });
    while (!done) engine::Engine::Get().Step(1.0 / 60.0);
    engine::Random::InitState(5);
    const int count = static_cast<int>(PuzzleManager::Instance()->LevelCount());
    for (int id = 1; id <= count; ++id) {
      const StackBinaryLevelData* record = PuzzleManager::Instance()->GetBinaryLevelData(PuzzleType::MainStack, id);
      if (!record) continue;
      auto data = std::make_unique<StackPuzzleData>();
      data->Init(PuzzleType::MainStack, id, 0, *record->ToJSON());
      auto line = data->GetDeskData().FindOneLeftAnswer();
      if (!line) continue;
      auto model = std::make_unique<StackPuzzleModel>();
      model->Init(data.get());
      levels.push_back({std::move(data), std::move(model), *line});
    }
  }
  ~LaidOutLevels() { engine::Engine::Get().Reset(); }
  struct Level {
    std::unique_ptr<StackPuzzleData> data;
    std::unique_ptr<StackPuzzleModel> model;
    StackPuzzleDeskData::AnswerPosition line;
  };
  std::vector<Level> levels;
};

// Judging a released line that reads a right answer, one level after the other round the 3,000:
// every judgement finds a cold desk, as no level's data stays in the cache. Goal: 100 ns.
void BM_JudgeLineRoundRobin3000(benchmark::State& state) {
  ShippedBundle shipped;
  LaidOutLevels laid;
  if (laid.levels.size() != 3000) {
    state.SkipWithError("the shipped levels did not all lay out with a readable answer");
    return;
  }
  std::size_t i = 0;
  int right = 0;
  for (auto _ : state) {
    const auto& level = laid.levels[i];
    auto result = level.model->CheckResult(level.line);
    right += result.type == StackPuzzleModel::LinkResultType::Right;
    if (++i == laid.levels.size()) i = 0;
  }
  if (right != static_cast<int>(state.iterations())) state.SkipWithError("a read answer was not judged right");
}
BENCHMARK(BM_JudgeLineRoundRobin3000);

// The baseline of the one above: the same levels' letters and answers copied into one flat array
// of fixed records, and the same lines read and compared with a plain scan (no objects, no
// checks, no found words): the cost of the memory a judgement must read.
void BM_JudgeLineFlatScan3000(benchmark::State& state) {
  ShippedBundle shipped;
  LaidOutLevels laid;
  struct Flat {
    std::uint8_t cols = 0, rows = 0, count = 0;
    std::uint8_t sizes[32] = {};
    char answers[32][8] = {};
    char grid[512] = {};
  };
  struct Line {
    int dir, x, y, count;
  };
  std::vector<Flat> flats;
  std::vector<Line> lines;
  for (const auto& level : laid.levels) {
    const auto& desk = level.data->GetDeskData();
    Flat f;
    f.cols = static_cast<std::uint8_t>(desk.Cols());
    f.rows = static_cast<std::uint8_t>(desk.Rows());
    for (const auto& a : desk.GetAnswersData()) {
      if (f.count == 32 || a.Answer().size() > 8) continue;
      f.sizes[f.count] = static_cast<std::uint8_t>(a.Answer().size());
      std::memcpy(f.answers[f.count++], a.Answer().data(), a.Answer().size());
    }
    if (f.cols * f.rows > 512 || level.line.count > 8) continue;
    for (int x = 0; x < f.cols; ++x)
      for (int y = 0; y < f.rows; ++y) {
        const LetterBlock* tile = desk.PeekLetterBlock(x, y);
        f.grid[x * f.rows + y] = tile ? static_cast<char>(tile->Char) : '\0';
      }
    flats.push_back(f);
    lines.push_back({static_cast<int>(level.line.dir), level.line.x, level.line.y, level.line.count});
  }
  if (flats.size() != 3000) {
    state.SkipWithError("the shipped levels did not all fit the flat records");
    return;
  }
  static constexpr int kDx[] = {0, 1, -1, 0, 0}, kDy[] = {0, 0, 0, -1, 1};
  std::size_t i = 0;
  int right = 0;
  for (auto _ : state) {
    const Flat& f = flats[i];
    const Line& l = lines[i];
    char word[8];
    for (int n = 0; n < l.count; ++n) word[n] = f.grid[(l.x + kDx[l.dir] * n) * f.rows + l.y + kDy[l.dir] * n];
    for (int a = 0; a < f.count; ++a) {
      if (f.sizes[a] == l.count && std::memcmp(f.answers[a], word, static_cast<std::size_t>(l.count)) == 0) {
        ++right;
        break;
      }
    }
    if (++i == flats.size()) i = 0;
  }
  if (right != static_cast<int>(state.iterations())) state.SkipWithError("a read answer was not found");
}
BENCHMARK(BM_JudgeLineFlatScan3000);

// The shipped levels' records, loaded once through the puzzle manager.
std::vector<const StackBinaryLevelData*> ShippedRecords() {
  engine::Engine::Get().Reset();
  bool done = false;
  PuzzleManager::Instance()->Init(
      0, [&done] { done = true; }, nullptr, [&done](const std::string&) { done = true; });
  while (!done) engine::Engine::Get().Step(1.0 / 60.0);
  std::vector<const StackBinaryLevelData*> records;
  const int count = static_cast<int>(PuzzleManager::Instance()->LevelCount());
  for (int id = 1; id <= count; ++id)
    records.push_back(PuzzleManager::Instance()->GetBinaryLevelData(PuzzleType::MainStack, id));
  return records;
}

// The content builder's check of one level from one seed (qm-puzzle build): laid out with the real
// play state, then played to the end by reading answers off the desk, round the 3,000 levels and
// the build's three seeds. Arg 0 lays out only, for comparison. Goal: 20 us a level and seed.
void BM_LayOutAndSolveShippedLevels(benchmark::State& state) {
  ShippedBundle shipped;
  const std::vector<const StackBinaryLevelData*> records = ShippedRecords();
  if (records.size() != 3000) {
    state.SkipWithError("the shipped bundle did not load");
    return;
  }
  const bool solve = state.range(0) == 1;
  std::size_t i = 0;
  uint32_t seed = 104729;
  for (auto _ : state) {
    const int level = static_cast<int>(i) + 1;
    if (solve) {
      std::string problem = CheckLevelSolvable(level, *records[i], {seed});
      if (!problem.empty()) state.SkipWithError(problem.c_str());
    } else {
      engine::Random::InitState(seed);
      GameUtils::Random().Seed(seed * 7919u + 1u);
      StackPuzzleData data;
      data.Init(PuzzleType::MainStack, level, 0, *records[i]->ToJSON());
      benchmark::DoNotOptimize(data.GetDeskData().Cols());
    }
    if (++i == records.size()) {
      i = 0;
      seed += 104729;
    }
  }
  engine::Engine::Get().Reset();
}
BENCHMARK(BM_LayOutAndSolveShippedLevels)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
