#include <benchmark/benchmark.h>

#include <cstdint>

#include "core/game_utils.h"
#include "data/stack_desk_layout.h"
#include "engine/log.h"

namespace {

const std::vector<std::string> kAnswers = {"SUN", "MOON", "STAR", "COMET", "PLANET", "SKY"};

struct Quiet {
  Quiet() { engine::Log::SetFilter(engine::LogLevel::Warning); }
  ~Quiet() { engine::Log::SetFilter(engine::LogLevel::Info); }
};

// Laying out a 6-answer level on 7 columns, as a new level starts.
void BM_LayOutSixAnswerLevel(benchmark::State& state) {
  Quiet quiet;
  engine::Random::InitState(7);
  GameUtils::Random().Seed(7);
  const auto reverse = StackDeskLayout::MakeAnswerReverseMap(kAnswers, {1, 1, 1, 1, 1, 1});
  for (auto _ : state) {
    StackPuzzleDeskData desk;
    StackDeskLayout(desk, 50, 30, reverse).LayOutLevel(7, kAnswers, 3);
    benchmark::DoNotOptimize(desk.Cols());
  }
}
BENCHMARK(BM_LayOutSixAnswerLevel);

// The worst start a level can meet: its 30 letters fill its 30 places (level 1814 as it once shipped)
// and no draw lays them within the rows, so all 64 draws are made and the lowest is kept.
void BM_LayOutLevelNoDrawFits(benchmark::State& state) {
  Quiet quiet;
  // The start's error line is made as in the game, kept off the console here.
  engine::Log::SetConsoleEnabled(false);
  const std::vector<std::string> answers = {"SPOON", "CREAM", "TABLE", "LACE", "POT", "GUEST", "TEA"};
  const auto reverse = StackDeskLayout::MakeAnswerReverseMap(answers, {1, 1, 1, 1, 0, 1, 1});
  // A start none of whose draws fits, found once, so every iteration takes the whole path.
  std::uint32_t seed = 0;
  for (;; ++seed) {
    engine::Random::InitState(seed);
    GameUtils::Random().Seed(seed);
    StackPuzzleDeskData desk;
    StackDeskLayout(desk, 34, 48, reverse).LayOutLevel(5, answers, 2);
    if (desk.Rows() > StackPuzzleDeskData::LimitRow(5)) break;
  }
  int rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    engine::Random::InitState(seed);
    GameUtils::Random().Seed(seed);
    state.ResumeTiming();
    StackPuzzleDeskData desk;
    StackDeskLayout(desk, 34, 48, reverse).LayOutLevel(5, answers, 2);
    rows = desk.Rows();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = rows;
  engine::Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_LayOutLevelNoDrawFits);

// The readability search over all six answers on a full 7-column desk (every right answer and
// every Hint1 run it; the screen runs it once per answer row).
void BM_FindOneAnswerFullDesk(benchmark::State& state) {
  Quiet quiet;
  engine::Random::InitState(11);
  GameUtils::Random().Seed(11);
  const auto reverse = StackDeskLayout::MakeAnswerReverseMap(kAnswers, {1, 1, 1, 1, 1, 1});
  StackPuzzleDeskData desk;
  do {
    StackDeskLayout(desk, 50, 30, reverse).LayOutLevel(7, kAnswers, 3);
  } while (desk.Cols() < 7);
  const std::vector<std::string> words = desk.GetLeftAnswersWord();
  for (auto _ : state) benchmark::DoNotOptimize(desk.FindOneAnswer(words));
  state.counters["rows"] = desk.Rows();
}
BENCHMARK(BM_FindOneAnswerFullDesk);

// One right answer the model's way: read and crush the line, gravity and column collapse, and the
// reshuffle of what is left (forced here, so the whole worst path is measured).
void BM_CrushWithGravityAndReshuffle(benchmark::State& state) {
  Quiet quiet;
  engine::Random::InitState(13);
  GameUtils::Random().Seed(13);
  const auto reverse = StackDeskLayout::MakeAnswerReverseMap(kAnswers, {1, 1, 1, 1, 1, 1});
  for (auto _ : state) {
    state.PauseTiming();
    StackPuzzleDeskData desk;
    StackDeskLayout(desk, 50, 30, reverse).LayOutLevel(7, kAnswers, 3);
    state.ResumeTiming();
    auto line = desk.FindOneLeftAnswer();
    std::string word = desk.GetWord(*line);
    auto crushed = desk.GetLetterBlocks(*line, true);
    auto fall = desk.AdjustBlockPositions();
    StackDeskLayout::RemoveAnswerFromLeft(desk, word);
    bool readable = StackDeskLayout::CanSpellAnswer(desk);
    auto moves = StackDeskLayout(desk, 50, 30, reverse).Shuffle(3);
    benchmark::DoNotOptimize(readable);
    benchmark::DoNotOptimize(moves.size() + fall.size() + crushed.size());
  }
}
BENCHMARK(BM_CrushWithGravityAndReshuffle);

}  // namespace
