#include "level_builder.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <sstream>

#include "core/game_utils.h"
#include "data/stack_puzzle_data.h"
#include "data/stack_puzzle_model.h"
#include "engine/random.h"

namespace {

bool IsAnswerWord(const std::string& w) {
  if (w.size() < 3 || w.size() > 8) return false;
  return std::all_of(w.begin(), w.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const auto e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(hi, v)); }

}  // namespace

bool ParseThemes(const std::string& text, const std::string& fileName, std::vector<LevelTheme>& themes,
                 std::string* error) {
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::string where = fileName + ":" + std::to_string(number) + ": ";
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("= ", 0) == 0) {
      LevelTheme theme;
      theme.title = Trim(line.substr(2));
      theme.line = number;
      if (theme.title.empty()) return *error = where + "empty title", false;
      themes.push_back(std::move(theme));
      continue;
    }
    if (themes.empty()) return *error = where + "words before the first \"= \" title", false;
    std::istringstream words(line);
    std::string w;
    while (words >> w) {
      if (!IsAnswerWord(w)) return *error = where + "\"" + w + "\" is not 3 to 8 letters A to Z", false;
      auto& pool = themes.back().words;
      if (std::find(pool.begin(), pool.end(), w) == pool.end()) pool.push_back(w);
    }
  }
  for (const auto& t : themes) {
    if (t.words.size() < 4)
      return *error = fileName + ":" + std::to_string(t.line) + ": theme \"" + t.title + "\" has fewer than 4 words",
             false;
  }
  if (themes.empty()) return *error = fileName + ": no themes", false;
  return true;
}

bool BuildLevels(const std::vector<LevelTheme>& themes, int count, StackBinaryLevelsData& out, std::string* error) {
  std::mt19937 rng(20240611u);
  auto uniform = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto chance = [&rng](double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(rng) < p; };

  // Themes come round in shuffled rounds, so a title returns only after every other has been used.
  std::vector<int> order;
  std::size_t next = 0;
  int last = -1;
  auto nextTheme = [&]() {
    if (next >= order.size()) {
      order.resize(themes.size());
      for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
      std::shuffle(order.begin(), order.end(), rng);
      if (order.front() == last && order.size() > 1) std::swap(order[0], order[1]);
      next = 0;
    }
    last = order[next++];
    return last;
  };

  for (int level = 1; level <= count; ++level) {
    const double t = count > 1 ? static_cast<double>(level - 1) / (count - 1) : 0.0;
    // The first levels teach: two or three short words on a narrow desk, nothing reversed.
    const int maxLen = level <= 10 ? 4 : Clamp(4 + static_cast<int>(std::lround(std::pow(t, 0.7) * 4.0)) + uniform(-1, 0), 4, 8);
    int wanted = level <= 5 ? 2 + (level > 2) : Clamp(3 + static_cast<int>(std::lround(std::pow(t, 0.8) * 6.0)) + uniform(-1, 1), 3, 10);

    const LevelTheme* theme = nullptr;
    std::vector<std::string> pool;
    for (std::size_t tries = 0; tries < themes.size() * 2 && pool.size() < 2; ++tries) {
      theme = &themes[nextTheme()];
      pool.clear();
      for (const auto& w : theme->words) {
        if (static_cast<int>(w.size()) <= maxLen) pool.push_back(w);
      }
    }
    if (pool.size() < 2) return *error = "no theme has two words of at most " + std::to_string(maxLen) + " letters", false;
    wanted = std::min<int>(wanted, static_cast<int>(pool.size()));

    // Weighted draw without replacement: short words early, long words late.
    const double bias = 3.0 * t - 1.0;
    std::vector<std::string> answers;
    while (static_cast<int>(answers.size()) < wanted) {
      std::vector<double> weights;
      for (const auto& w : pool) weights.push_back(std::pow(static_cast<double>(w.size()), bias));
      std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
      const std::size_t i = pick(rng);
      answers.push_back(pool[i]);
      pool.erase(pool.begin() + static_cast<long>(i));
    }

    int longest = 0;
    for (const auto& a : answers) longest = std::max(longest, static_cast<int>(a.size()));

    StackBinaryLevelData record;
    record.sentence = theme->title;
    record.answers = answers;
    record.maxCols = Clamp(std::max(longest, 4 + static_cast<int>(std::lround(t * 4.0)) + uniform(-1, 0)), longest, 8);
    record.freeNum = level <= 20 ? 1 : Clamp(1 + static_cast<int>(std::lround(t * 3.0)) + uniform(-1, 0), 1, 4);
    const bool reversing = level > 30;
    record.freeReverseRate = reversing ? Clamp(static_cast<int>(std::lround(10.0 + t * 40.0)), 0, 100) : 0;
    record.reverseRate = reversing ? Clamp(static_cast<int>(std::lround(15.0 + t * 55.0)), 0, 100) : 0;
    for (std::size_t i = 0; i < answers.size(); ++i) record.reverse.push_back(reversing && chance(0.3 + 0.6 * t) ? 1 : 0);
    out.levelsData.Set(std::to_string(level), std::move(record));
  }
  return true;
}

std::string BuildWordList(const std::string& dictionary, const std::vector<std::string>& excluded,
                          const StackBinaryLevelsData& levels) {
  std::set<std::string> words;
  std::set<std::string> banned(excluded.begin(), excluded.end());
  std::istringstream lines(dictionary);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 3) continue;
    if (!std::all_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; })) continue;
    std::string upper = line;
    for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
    if (!banned.count(upper)) words.insert(std::move(upper));
  }
  for (const auto& [key, record] : levels.levelsData) words.insert(record.answers.begin(), record.answers.end());
  std::string out;
  for (const auto& w : words) {
    out += w;
    out += '\n';
  }
  return out;
}

std::string CheckLevelSolvable(int level, const StackBinaryLevelData& record, const std::vector<uint32_t>& seeds) {
  for (uint32_t seed : seeds) {
    engine::Random::InitState(seed);
    GameUtils::Random().Seed(seed * 7919u + 1u);
    StackPuzzleData data;
    data.Init(PuzzleType::MainStack, level, 0, *record.ToJSON());
    StackPuzzleModel model;
    model.Init(&data);
    StackPuzzleDeskData& desk = data.GetDeskData();
    const std::string where = "seed " + std::to_string(seed) + ": ";
    if (desk.GetAnswersData().size() != record.answers.size()) return where + "the desk lost answers";
    bool complete = false;
    // Each right answer takes one answer off, so the play ends within that many moves.
    for (std::size_t move = 0; move <= record.answers.size() && !complete; ++move) {
      auto line = desk.FindOneLeftAnswer();
      if (!line) return where + "no answer can be read with " + std::to_string(desk.GetLeftAnswers().size()) + " left\n" + desk.Dump();
      auto judged = model.CheckResult(*line);
      if (judged.type != StackPuzzleModel::LinkResultType::Right) return where + "a read answer was not judged right: " + judged.word;
      auto spelled = model.SpellAnswer(judged.word, *line);
      if (spelled.answerData == nullptr) return where + "spelling " + judged.word + " marked no answer";
      complete = spelled.complete;
    }
    if (!complete) return where + "the level did not complete";
  }
  return "";
}
