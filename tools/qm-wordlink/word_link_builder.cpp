#include "word_link_builder.h"

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <tuple>

#include "data/connect_binary_levels_data.h"
#include "data/cross_binary_levels_data.h"
#include "level_draw.h"

namespace {

using Counts = std::array<int, 26>;

Counts CountsOf(const std::string& word) {
  Counts counts{};
  for (char c : word) ++counts[static_cast<std::size_t>(c - 'A')];
  return counts;
}

bool Fits(const Counts& word, const Counts& wheel) {
  for (std::size_t i = 0; i < word.size(); ++i)
    if (word[i] > wheel[i]) return false;
  return true;
}

// One possible wheel: the letters of `base` and every answer word they spell.
struct Family {
  std::string base;
  std::string key;                 // the letters sorted: anagrams share one wheel
  std::vector<std::string> words;  // sorted, the base and its anagrams among them
};

// One family per distinct wheel, by its letter count; the first word of a set of anagrams stands
// for them all.
std::map<int, std::vector<Family>> Families(const std::vector<std::string>& words) {
  std::vector<Counts> counts;
  for (const auto& w : words) counts.push_back(CountsOf(w));
  std::map<int, std::vector<Family>> byLetters;
  std::set<std::string> seen;
  for (std::size_t b = 0; b < words.size(); ++b) {
    Family family{words[b], words[b], {}};
    std::sort(family.key.begin(), family.key.end());
    if (!seen.insert(family.key).second) continue;
    for (std::size_t w = 0; w < words.size(); ++w)
      if (words[w].size() <= words[b].size() && Fits(counts[w], counts[b])) family.words.push_back(words[w]);
    byLetters[static_cast<int>(words[b].size())].push_back(std::move(family));
  }
  return byLetters;
}

// Progress through the levels, 0 at the first and 100 at the last.
int Progress(int level, int count) { return count > 1 ? (level - 1) * 100 / (count - 1) : 0; }

// Short answers early, long ones late: at progress 0 a 3-letter word is ten times as likely as a
// 6-letter one, at 100 the 6-letter one is nearly three times as likely.
int LengthWeight(int length, int progress) { return std::max(1, 10 + (length - 3) * (progress - 40) / 10); }

// The level's answers from the family: one word that takes every wheel letter, then `wanted` - 1
// others drawn by length, each kept only when `accept` takes it (the Cross layout may refuse a word
// it cannot cross). None when the family runs out first.
std::optional<std::vector<std::string>> DrawAnswers(const Family& family, int wanted, int progress, LevelDraw& draw,
                                                    const std::map<std::string, int>& uses,
                                                    const std::function<bool(const std::string&)>& accept) {
  std::vector<std::string> full, rest;
  for (const auto& w : family.words) {
    // An answer that has served its levels already is left to the others.
    auto used = uses.find(w);
    if (used != uses.end() && used->second >= WORD_LINK_MAX_REPEATS) continue;
    (w.size() == family.base.size() ? full : rest).push_back(w);
  }
  std::vector<std::string> answers;
  while (!full.empty() && answers.empty()) {
    const std::size_t i = draw.Index(full.size());
    if (accept(full[i])) answers.push_back(full[i]);
    full.erase(full.begin() + static_cast<long>(i));
  }
  if (answers.empty()) return std::nullopt;
  // The base's anagrams are answers like any other.
  rest.insert(rest.end(), full.begin(), full.end());
  std::sort(rest.begin(), rest.end());
  while (static_cast<int>(answers.size()) < wanted && !rest.empty()) {
    std::vector<int> weights;
    for (const auto& w : rest) weights.push_back(LengthWeight(static_cast<int>(w.size()), progress));
    const std::size_t i = draw.Weighted(weights);
    if (accept(rest[i])) answers.push_back(rest[i]);
    rest.erase(rest.begin() + static_cast<long>(i));
  }
  if (static_cast<int>(answers.size()) < wanted) return std::nullopt;
  return answers;
}

std::string ShuffledLetters(const std::string& base, LevelDraw& draw) {
  std::string letters = base;
  draw.Shuffle(letters);
  return letters;
}

// From level 3 on, about every other level: the index of the coin answer among the answers, never
// one that takes every wheel letter (the first, or an anagram of it), or -1.
int DrawCoinAnswer(int level, const std::vector<std::string>& answers, std::size_t wheel, LevelDraw& draw) {
  if (level < 3 || answers.size() < 2 || draw.Index(2) != 0) return -1;
  std::vector<int> shorter;
  for (std::size_t i = 0; i < answers.size(); ++i)
    if (answers[i].size() < wheel) shorter.push_back(static_cast<int>(i));
  if (shorter.empty()) return -1;
  return shorter[draw.Index(shorter.size())];
}

// A crossword under construction. Cells are kept by (x, y) in a sorted map, so every walk over
// them, and with it the draw, is the same everywhere.
class CrossGrid {
 public:
  struct Answer {
    std::string word;
    int x = 0, y = 0;
    bool down = false;
  };

  // The room the board has on the screen, and the side past which letters get too small to read.
  static constexpr int AREA_WIDTH = 980;
  static constexpr int AREA_HEIGHT = 760;
  static constexpr int MAX_SIDE = 10;

  // Places the word where it crosses the grid best (the largest cells on the screen, then the most
  // crossings; ties drawn); the first word lies across at the origin. False when it crosses nowhere.
  bool Add(const std::string& word, LevelDraw& draw) {
    if (answers_.empty()) {
      Put({word, 0, 0, false});
      return true;
    }
    struct Candidate {
      Answer answer;
      long long size;
      int crossings;
    };
    std::vector<Candidate> best;
    std::set<std::tuple<int, int, bool>> tried;
    for (const auto& [at, cell] : cells_) {
      if (cell.across && cell.down) continue;
      const bool down = cell.across;
      for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != cell.letter) continue;
        const int i0 = static_cast<int>(i);
        Answer answer{word, down ? at.first : at.first - i0, down ? at.second - i0 : at.second, down};
        if (!tried.insert({answer.x, answer.y, down}).second) continue;
        const int crossings = Crossings(answer);
        if (crossings <= 0) continue;
        const long long size = CellSize(answer);
        if (size <= 0) continue;
        if (!best.empty() && (size < best[0].size || (size == best[0].size && crossings < best[0].crossings))) continue;
        if (!best.empty() && (size > best[0].size || crossings > best[0].crossings)) best.clear();
        best.push_back({answer, size, crossings});
      }
    }
    if (best.empty()) return false;
    Put(best[draw.Index(best.size())].answer);
    return true;
  }

  // The side of a cell on the screen, in thousandths of the board's units (larger is better).
  long long CellSize() const { return Size(maxX_ - minX_ + 1, maxY_ - minY_ + 1); }

  // The level record, the grid moved to start at (0, 0).
  CrossBinaryLevelData Record(const std::string& letters, int coinAnswer) const {
    CrossBinaryLevelData record;
    record.letters = letters;
    record.width = maxX_ - minX_ + 1;
    record.height = maxY_ - minY_ + 1;
    for (std::size_t i = 0; i < answers_.size(); ++i) {
      const Answer& a = answers_[i];
      record.answers.push_back(std::to_string(a.x - minX_) + ":" + std::to_string(a.y - minY_) + ":" +
                               std::to_string(a.down ? 1 : 0) + ":" + a.word + ":" +
                               (static_cast<int>(i) == coinAnswer ? "1" : "0"));
    }
    return record;
  }

 private:
  struct Cell {
    char letter = 0;
    bool across = false;
    bool down = false;
  };

  static long long Size(int w, int h) {
    if (w > MAX_SIDE || h > MAX_SIDE) return 0;
    return std::min(AREA_WIDTH * 1000LL / w, AREA_HEIGHT * 1000LL / h);
  }
  const Cell* At(int x, int y) const {
    auto it = cells_.find({x, y});
    return it == cells_.end() ? nullptr : &it->second;
  }

  // How many letters the answer shares with the grid, or -1 when it may not lie there: a letter
  // that differs, a run along one of the grid's words, or a new letter touching another side on.
  int Crossings(const Answer& a) const {
    const int dx = a.down ? 0 : 1, dy = a.down ? 1 : 0;
    const int n = static_cast<int>(a.word.size());
    if (At(a.x - dx, a.y - dy) || At(a.x + dx * n, a.y + dy * n)) return -1;
    int crossings = 0;
    for (int i = 0; i < n; ++i) {
      const int x = a.x + dx * i, y = a.y + dy * i;
      if (const Cell* cell = At(x, y)) {
        if (cell->letter != a.word[static_cast<std::size_t>(i)] || (a.down ? cell->down : cell->across)) return -1;
        ++crossings;
      } else if (At(x + dy, y + dx) || At(x - dy, y - dx)) {
        return -1;
      }
    }
    return crossings;
  }

  long long CellSize(const Answer& a) const {
    const int n = static_cast<int>(a.word.size()) - 1;
    const int x1 = a.down ? a.x : a.x + n, y1 = a.down ? a.y + n : a.y;
    return Size(std::max(maxX_, x1) - std::min(minX_, a.x) + 1, std::max(maxY_, y1) - std::min(minY_, a.y) + 1);
  }

  void Put(const Answer& a) {
    for (std::size_t i = 0; i < a.word.size(); ++i) {
      const int x = a.down ? a.x : a.x + static_cast<int>(i), y = a.down ? a.y + static_cast<int>(i) : a.y;
      Cell& cell = cells_[{x, y}];
      cell.letter = a.word[i];
      (a.down ? cell.down : cell.across) = true;
      minX_ = std::min(minX_, x), maxX_ = std::max(maxX_, x);
      minY_ = std::min(minY_, y), maxY_ = std::max(maxY_, y);
    }
    answers_.push_back(a);
  }

  std::map<std::pair<int, int>, Cell> cells_;
  std::vector<Answer> answers_;
  // The first word starts at the origin, so the bounds start there too.
  int minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
};

// What one level is made of, whichever mode: the wheel, the answers and their record.
// `progress` runs from 0 at the first level to 100 at the last.
// `uses` counts the levels each answer already stands in; `answers` receives the level's answers.
using MakeLevel = std::function<std::optional<Nivra::Json>(const Family&, const WordLinkShape&, int level, int progress,
                                                           LevelDraw&, const std::map<std::string, int>& uses,
                                                           std::vector<std::string>& answers)>;

// Levels 1..count, each from a wheel not used before: of the shape's letter count when one can
// serve, else the nearest count that can.
bool BuildLevels(const std::vector<std::string>& words, const WordLinkPlan& plan, WordLinkShape (*shape)(int, int),
                 const MakeLevel& make, std::vector<Nivra::Json>& out, std::string* error) {
  const auto families = Families(words);
  std::set<std::string> usedWheels;
  std::map<std::string, int> uses;
  LevelDraw draw(plan.seed);
  for (int level = 1; level <= plan.count; ++level) {
    const WordLinkShape wanted = shape(level, plan.count);
    std::optional<Nivra::Json> made;
    for (int step = 0; step <= 2 * WORD_LINK_MAX_LETTERS && !made; ++step) {
      // wanted, wanted + 1, wanted - 1, wanted + 2, ...
      const int letters = wanted.letters + (step % 2 ? (step + 1) / 2 : -(step / 2));
      if (letters < 3 || letters > WORD_LINK_MAX_LETTERS) continue;
      auto it = families.find(letters);
      if (it == families.end()) continue;
      std::vector<const Family*> candidates;
      for (const auto& f : it->second)
        if (static_cast<int>(f.words.size()) >= wanted.answers && !usedWheels.count(f.key)) candidates.push_back(&f);
      draw.Shuffle(candidates);
      for (const Family* f : candidates) {
        std::vector<std::string> answers;
        made = make(*f, {letters, wanted.answers}, level, Progress(level, plan.count), draw, uses, answers);
        if (made) {
          usedWheels.insert(f->key);
          for (const auto& w : answers) ++uses[w];
          break;
        }
      }
    }
    if (!made) {
      *error =
          "level " + std::to_string(level) + ": no unused wheel spells " + std::to_string(wanted.answers) + " answers";
      return false;
    }
    out.push_back(std::move(*made));
  }
  return true;
}

WordLinkShape Shape(int level, int count, int mostAnswers) {
  if (level <= 2) return {3, 2};
  if (level <= 6) return {4, 3};
  const int progress = Progress(level, count);
  return {5 + (progress >= 35) + (progress >= 70), 3 + ((mostAnswers - 3) * progress + 50) / 100};
}

}  // namespace

WordLinkShape CrossLevelShape(int level, int count) { return Shape(level, count, 7); }
WordLinkShape ConnectLevelShape(int level, int count) { return Shape(level, count, 8); }

std::vector<std::string> WordLinkAnswerWords(const std::set<std::string>& wordList,
                                             const std::vector<LevelTheme>& themes, const WordFilter& filter,
                                             const std::set<std::string>& common) {
  std::set<std::string> words;
  for (const auto& theme : themes)
    for (const auto& w : theme.words)
      if (w.size() >= 3 && w.size() <= static_cast<std::size_t>(WORD_LINK_MAX_LETTERS) && wordList.count(w) &&
          common.count(w) && !filter.IsExcluded(w))
        words.insert(w);
  return {words.begin(), words.end()};
}

bool BuildCrossLevels(const std::vector<std::string>& words, const WordLinkPlan& plan, std::vector<Nivra::Json>& out,
                      std::string* error) {
  // A few layouts of each wheel, the one with the largest cells kept.
  constexpr int LAYOUTS = 6;
  auto make = [](const Family& family, const WordLinkShape& shape, int level, int progress, LevelDraw& draw,
                 const std::map<std::string, int>& uses, std::vector<std::string>& out) -> std::optional<Nivra::Json> {
    std::optional<CrossGrid> best;
    for (int layout = 0; layout < LAYOUTS; ++layout) {
      CrossGrid grid;
      auto answers = DrawAnswers(family, shape.answers, progress, draw, uses,
                                 [&](const std::string& w) { return grid.Add(w, draw); });
      if (answers && (!best || grid.CellSize() > best->CellSize())) {
        best = grid;
        out = *answers;
      }
    }
    if (!best) return std::nullopt;
    return best->Record(ShuffledLetters(family.base, draw), DrawCoinAnswer(level, out, family.base.size(), draw))
        .ToJSON();
  };
  return BuildLevels(words, plan, CrossLevelShape, make, out, error);
}

bool BuildConnectLevels(const std::vector<std::string>& words, const WordLinkPlan& plan, std::vector<Nivra::Json>& out,
                        std::string* error) {
  auto make = [](const Family& family, const WordLinkShape& shape, int level, int progress, LevelDraw& draw,
                 const std::map<std::string, int>& uses, std::vector<std::string>& out) -> std::optional<Nivra::Json> {
    auto answers = DrawAnswers(family, shape.answers, progress, draw, uses, [](const std::string&) { return true; });
    if (!answers) return std::nullopt;
    out = *answers;
    const int coin = DrawCoinAnswer(level, *answers, family.base.size(), draw);
    const std::string coinWord = coin < 0 ? "" : (*answers)[static_cast<std::size_t>(coin)];
    // Shortest first: the rows fill from the easy end.
    std::sort(answers->begin(), answers->end(), [](const std::string& a, const std::string& b) {
      return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    ConnectBinaryLevelData record;
    record.letters = ShuffledLetters(family.base, draw);
    for (const auto& w : *answers) record.answers.push_back(w + (w == coinWord ? ":1" : ":0"));
    return record.ToJSON();
  };
  return BuildLevels(words, plan, ConnectLevelShape, make, out, error);
}

std::string WriteWordLinkLevels(const std::vector<Nivra::Json>& levels) {
  std::string text = "{\"levels\": [\n";
  for (std::size_t i = 0; i < levels.size(); ++i) text += levels[i].dump() + (i + 1 < levels.size() ? ",\n" : "\n");
  return text + "]}\n";
}
