#include <benchmark/benchmark.h>

#include "engine/log.h"
#include "engine/random.h"
#include "modes/spell/rules/spell_puzzle_model.h"
#include "modes/wordlink/rules/connect_puzzle_model.h"
#include "modes/wordlink/rules/cross_puzzle_model.h"

namespace {

using Json = Nivra::Json;

struct Quiet {
  Quiet() { engine::Log::SetFilter(engine::LogLevel::Warning); }
  ~Quiet() { engine::Log::SetFilter(engine::LogLevel::Info); }
};

// A 10 x 12 Cross level of 12 answers, half of it played: the snapshot a resumed level replays.
Json HalfPlayedCrossSnapshot() {
  std::vector<std::string> answers;
  for (int i = 0; i < 6; ++i) answers.push_back("0:" + std::to_string(i * 2) + ":0:PLANETS" + std::to_string(i) + ":0");
  for (int i = 0; i < 6; ++i) answers.push_back(std::to_string(i) + ":0:1:" + "PSLSLSLSLS" + ":1");
  CrossPuzzleData data;
  data.Init(PuzzleType::MainCross, 1, 0, Json{{"letters", "PLANETS"}, {"w", 10}, {"h", 12}, {"answers", answers}});
  CrossPuzzleModel model;
  model.Init(&data);
  for (int i = 0; i < 6; ++i) model.SpellAnswer(data.Answers()[static_cast<size_t>(i)]);
  for (int i = 0; i < 4; ++i) model.UseHint(CrossPuzzleModel::HintType::Hint3, 0, 0);
  return data.ToSnapshot();
}

// Resuming a Cross level: the snapshot mapped back and the grid rebuilt with its steps replayed.
void BM_CrossResumeHalfPlayedLevel(benchmark::State& state) {
  Quiet quiet;
  engine::Random::InitState(3);
  const Json snapshot = HalfPlayedCrossSnapshot();
  for (auto _ : state) {
    CrossPuzzleData data;
    data.FromSnapshot(snapshot);
    CrossPuzzleModel model;
    model.Init(&data);
    benchmark::DoNotOptimize(model.GetMapModel()->IsFillCompleted());
  }
}
BENCHMARK(BM_CrossResumeHalfPlayedLevel);

// Judging one spelled word on a 12-answer Connect level (every release of the wheel does it).
void BM_ConnectJudgeWord(benchmark::State& state) {
  Quiet quiet;
  std::vector<std::string> answers;
  for (int i = 0; i < 12; ++i) answers.push_back("WORD" + std::to_string(i) + ":0");
  ConnectPuzzleData data;
  data.Init(PuzzleType::MainConnect, 1, 0, Json{{"letters", "WORD"}, {"answers", answers}});
  ConnectPuzzleModel model;
  model.Init(&data);
  for (auto _ : state) benchmark::DoNotOptimize(model.CheckResult("word11").type);
}
BENCHMARK(BM_ConnectJudgeWord);

// Starting a Spell small level: the tiles made and the board's letter models built.
void BM_SpellStartSmallLevel(benchmark::State& state) {
  Quiet quiet;
  engine::Random::InitState(5);
  const Json level{
      {"target", "lighthouse"}, {"total", 16}, {"ctrls", {"house", "light", "thigh"}}, {"blanks", {1, 2, 5, 7, 8}}};
  for (auto _ : state) {
    SpellPuzzleData data;
    data.Init(PuzzleType::MainSpell, 1, 0, level);
    SpellPuzzleModel model;
    model.Init(&data);
    benchmark::DoNotOptimize(model.SelectLetters().size());
  }
}
BENCHMARK(BM_SpellStartSmallLevel);

}  // namespace
