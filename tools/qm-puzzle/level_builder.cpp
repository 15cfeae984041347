/*
 * Turns a text of themed word lists into a table of numbered puzzle levels, and checks such a
 * table. ParseThemes fills the themes' word pools, BuildLevels draws each level's answers and desk
 * settings from them, and the two Check functions return an empty string or the first problem
 * found. The random choices in BuildLevels come from one LevelDraw seeded by the plan, so adding,
 * dropping or moving a draw changes the levels after it.
 */
#include "level_builder.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "data/stack_puzzle_data.h"
#include "data/stack_puzzle_model.h"
#include "engine/ascii.h"
#include "level_draw.h"
#include "level_lines.h"

namespace {

// Lower case fails too: "Cat" is refused. The upper limit of 8 equals the widest desk BuildLevels
// makes, so an accepted word always has a desk wide enough for it.
bool IsAnswerWord(const std::string& w) {
  if (w.size() < 3 || w.size() > 8) return false;
  return std::all_of(w.begin(), w.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

int Clamp(int v, int lo, int hi) { return std::max(lo, std::min(hi, v)); }

// One text per set of answers, whatever their order.
std::string SetKey(std::vector<std::string> answers) {
  // The vector is taken by value, so sorting leaves the caller's answer order alone.
  std::sort(answers.begin(), answers.end());
  std::string key;
  // The space keeps words apart: without it ABC + DEFG and ABCD + EFG would give the same key.
  for (const auto& a : answers) key += a + ' ';
  return key;
}

}  // namespace

// Appends to themes and stops at the first bad line, so themes read before it stay in the vector.
// Each failure return uses the comma operator: the message is assigned first, then false is
// returned, so error must not be null.
bool ParseThemes(const std::string& text, const std::string& fileName, std::vector<LevelTheme>& themes,
                 std::string* error) {
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::string where = fileName + ":" + std::to_string(number) + ": ";
    line = std::string(engine::AsciiTrim(line));
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("= ", 0) == 0) {
      LevelTheme theme;
      theme.title = engine::AsciiTrim(line.substr(2));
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
      // A repeated word is dropped silently, so a word has one entry in its pool and cannot be
      // drawn twice for a level.
      if (std::find(pool.begin(), pool.end(), w) == pool.end()) pool.push_back(w);
    }
  }
  for (const auto& t : themes) {
    // Counts distinct words. Four is enough for the early levels only; where AnswerCount asks for
    // more, BuildLevels passes the small themes over.
    if (t.words.size() < 4)
      return *error = fileName + ":" + std::to_string(t.line) + ": theme \"" + t.title + "\" has fewer than 4 words",
             false;
  }
  if (themes.empty()) return *error = fileName + ": no themes", false;
  return true;
}

int AnswerCount(int level, int count) {
  if (level <= 2) return 2;
  if (level <= 5) return 3;
  const double t = count > 1 ? static_cast<double>(level - 1) / (count - 1) : 0.0;
  return Clamp(3 + static_cast<int>(std::lround(std::pow(t, 0.8) * 6.0)), 3, 9);
}

// Levels are stored in out as they are made, so after a failure it still holds those before the
// failing one.
bool BuildLevels(const std::vector<LevelTheme>& themes, const LevelPlan& plan, StackBinaryLevelsData& out,
                 std::string* error) {
  if (themes.empty()) return *error = "no themes", false;
  LevelDraw draw(plan.seed);
  const int count = plan.count;
  const int minGap = plan.minTitleGap > 0 ? plan.minTitleGap : std::max(1, static_cast<int>(themes.size()) / 2);
  // Old enough that level 1 already passes the gap test: 1 - never is minGap + 2.
  const int never = -minGap - 1;
  std::vector<int> lastUsed(themes.size(), never);
  std::set<std::string> answerSets;
  const std::vector<uint32_t> fitSeeds = LevelCheckSeeds();

  // Themes come round in shuffled rounds, so each is used about as often as the others; within a
  // round a theme is passed over while it was used in the last minGap levels or cannot fill the
  // level, and waits for a later level of the round.
  std::vector<int> order;
  std::size_t next = 0;
  auto newRound = [&] {
    order.resize(themes.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    draw.Shuffle(order);
    next = 0;
  };
  newRound();

  for (int level = 1; level <= count; ++level) {
    // Progress from 0 at the first level to 1 at the last; a single-level plan takes 0 instead of
    // dividing by zero.
    const double t = count > 1 ? static_cast<double>(level - 1) / (count - 1) : 0.0;
    const int wanted = AnswerCount(level, count);
    // The first levels teach: short words on a narrow desk, nothing reversed.
    const int lengthCap =
        level <= 10 ? 4 : Clamp(4 + static_cast<int>(std::lround(std::pow(t, 0.7) * 4.0)) + draw.Int(-1, 0), 4, 8);
    // Short words early, long words late.
    const double bias = 3.0 * t - 1.0;

    // A fresh answer set of the theme within the length cap, or empty when it has none.
    auto tryTheme = [&](int index, int maxLen) {
      std::vector<std::string> answers;
      // With a gap of 3, a theme used at level 5 is free again at level 8.
      if (level - lastUsed[index] < minGap) return answers;
      std::vector<std::string> pool;
      for (const auto& w : themes[index].words)
        if (static_cast<int>(w.size()) <= maxLen) pool.push_back(w);
      if (static_cast<int>(pool.size()) < wanted) return answers;
      // Words are drawn without putting them back. A set already used is thrown away and drawn
      // again, up to 16 times; the caller then sees an empty result and moves on.
      for (int attempt = 0; attempt < 16; ++attempt) {
        std::vector<std::string> left = pool;
        answers.clear();
        while (static_cast<int>(answers.size()) < wanted) {
          std::vector<double> weights;
          // The bias runs from -1 to 2. At the start a 3-letter word weighs 1/3 against 1/8 for 8
          // letters; at the end it is 9 against 64.
          for (const auto& w : left) weights.push_back(std::pow(static_cast<double>(w.size()), bias));
          const std::size_t i = draw.Weighted(weights);
          answers.push_back(left[i]);
          left.erase(left.begin() + static_cast<long>(i));
        }
        if (!answerSets.count(SetKey(answers))) return answers;
      }
      answers.clear();
      return answers;
    };

    int chosen = -1;
    std::vector<std::string> answers;
    for (int maxLen = lengthCap; maxLen <= 8 && chosen < 0; ++maxLen) {
      for (std::size_t j = next; j < order.size() && chosen < 0; ++j) {
        answers = tryTheme(order[j], maxLen);
        if (answers.empty()) continue;
        chosen = order[j];
        // Keeps passed-over themes ahead of next. If A is skipped in A B C and B is chosen, the
        // order becomes B A C and A is tried first for the next level.
        std::swap(order[next], order[j]);
        ++next;
      }
      // The rest of the round cannot serve this level: the theme unused for longest that can.
      std::vector<int> byAge(themes.size());
      // This fallback runs before the length cap is raised, and leaves next alone, so the round
      // goes on where it stood. Equal ages are settled by index, since std::sort gives equal
      // elements no fixed order.
      for (std::size_t i = 0; i < byAge.size(); ++i) byAge[i] = static_cast<int>(i);
      std::sort(byAge.begin(), byAge.end(),
                [&](int a, int b) { return lastUsed[a] != lastUsed[b] ? lastUsed[a] < lastUsed[b] : a < b; });
      for (int index : byAge) {
        if (chosen >= 0) break;
        answers = tryTheme(index, maxLen);
        if (!answers.empty()) chosen = index;
      }
    }
    if (chosen < 0)
      return *error = "level " + std::to_string(level) + ": no theme unused for " + std::to_string(minGap) +
                      " levels has a new set of " + std::to_string(wanted) + " answers",
             false;
    if (next >= order.size()) newRound();
    lastUsed[chosen] = level;
    // Must come before answers is moved into the record.
    answerSets.insert(SetKey(answers));

    int longest = 0;
    for (const auto& a : answers) longest = std::max(longest, static_cast<int>(a.size()));
    StackBinaryLevelData record;
    record.sentence = themes[chosen].title;
    // The longest answer is the floor: if the formula gives 5 and an answer has 6 letters, the
    // desk gets 6 columns.
    record.maxCols = Clamp(std::max(longest, 4 + static_cast<int>(std::lround(t * 4.0)) + draw.Int(-1, 0)), longest, 8);
    record.freeNum = level <= 20 ? 1 : Clamp(1 + static_cast<int>(std::lround(t * 3.0)) + draw.Int(-1, 0), 1, 4);
    const bool reversing = level > 30;
    record.freeReverseRate = reversing ? Clamp(static_cast<int>(std::lround(10.0 + t * 40.0)), 0, 100) : 0;
    record.reverseRate = reversing ? Clamp(static_cast<int>(std::lround(15.0 + t * 55.0)), 0, 100) : 0;
    // One flag per answer, in the same order, which CheckLevelTable relies on. Up to level 30 the
    // && skips the draw altogether.
    for (std::size_t i = 0; i < answers.size(); ++i)
      record.reverse.push_back(reversing && draw.Chance(0.3 + 0.6 * t) ? 1 : 0);
    record.answers = std::move(answers);
    // Answers that crowd their desk leave some start no draw within the rows: a column wider each
    // time, after every draw of the level is made, so the levels after it stay as they are.
    std::string tooNarrow;
    while (!(tooNarrow = CheckStackLevelFits(record, fitSeeds)).empty() && record.maxCols < 8) ++record.maxCols;
    // Still set here means the level does not fit even at 8 columns.
    if (!tooNarrow.empty()) return *error = "level " + std::to_string(level) + ": " + tooNarrow, false;
    out.levelsData.Set(std::to_string(level), std::move(record));
  }
  return true;
}

std::string CheckLevelTable(const StackBinaryLevelsData& levels, int count) {
  std::map<std::string, int> firstWithSet;
  int level = 0;
  // The keys must come in counting order, with "10" after "9" and not after "1", because each is
  // compared with a running number.
  for (const auto& [key, record] : levels.levelsData) {
    ++level;
    const std::string where = "level " + key + ": ";
    if (key != std::to_string(level))
      return "level " + std::to_string(level) + " is missing (found key \"" + key + "\")";
    if (record.answers.empty()) return where + "no answers";
    if (record.reverse.size() != record.answers.size()) return where + "the reverse flags do not match the answers";
    std::set<std::string> unique;
    for (const auto& a : record.answers) {
      if (!IsAnswerWord(a)) return where + "\"" + a + "\" is not 3 to 8 letters A to Z";
      if (static_cast<int>(a.size()) > record.maxCols) return where + "\"" + a + "\" is longer than maxCols";
      if (!unique.insert(a).second) return where + "\"" + a + "\" is there twice";
    }
    // emplace leaves an existing entry as it is, so on a duplicate it->second names the earlier
    // level.
    auto [it, added] = firstWithSet.emplace(SetKey(record.answers), level);
    if (!added) return where + "the same answers as level " + std::to_string(it->second);
  }
  // The keys are known to run from 1 without gaps by now, so a mismatch means levels missing or
  // extra at the end.
  if (level != count) return "the table has " + std::to_string(level) + " levels, not " + std::to_string(count);
  return "";
}

// Plays the level through once per seed, using the game's own data and model, and stops at the
// first seed that fails.
std::string CheckLevelSolvable(int level, const StackBinaryLevelData& record, const std::vector<uint32_t>& seeds) {
  if (std::string problem = CheckStackLevelFits(record, {}); !problem.empty()) return problem;
  for (uint32_t seed : seeds) {
    SeedLevelLayout(seed);
    StackPuzzleData data;
    data.Init(PuzzleType::MainStack, level, 0, *record.ToJSON());
    StackPuzzleModel model;
    model.Init(&data);
    // A reference, not a copy: the desk checked and searched on each pass must be the one the
    // model's last move changed.
    StackPuzzleDeskData& desk = data.GetDeskData();
    const std::string where = "seed " + std::to_string(seed) + ": ";
    if (desk.GetAnswersData().size() != record.answers.size()) return where + "the desk lost answers";
    // With three answers the third move should set this and end the loop.
    bool complete = false;
    // Each right answer takes one answer off, so the play ends within that many moves.
    for (std::size_t move = 0; move <= record.answers.size() && !complete; ++move) {
      // A new level's desk and every reshuffle of it stand within the rows the screen shows.
      if (std::string problem = CheckDeskWithinRows(desk); !problem.empty())
        return where + (move == 0 ? "" : "after " + std::to_string(move) + " answer(s): ") + problem + "\n" +
               desk.Dump();
      auto line = desk.FindOneLeftAnswer();
      if (!line)
        return where + "no answer can be read with " + std::to_string(desk.GetLeftAnswers().size()) + " left\n" +
               desk.Dump();
      // The found line goes through the same two steps each time: CheckResult names the word, then
      // SpellAnswer marks it and tells whether the level is complete.
      auto judged = model.CheckResult(*line);
      if (judged.type != StackPuzzleModel::LinkResultType::Right)
        return where + "a read answer was not judged right: " + judged.word;
      auto spelled = model.SpellAnswer(judged.word, *line);
      if (spelled.answerData == nullptr) return where + "spelling " + judged.word + " marked no answer";
      complete = spelled.complete;
    }
    if (!complete) return where + "the level did not complete";
  }
  return "";
}
