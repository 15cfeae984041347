/*
 * Plays the served levels through the game's own models and reports what breaks, one problem at
 * most for a level. CheckWordLinkLevels makes each level; CheckLevel then tests its words and,
 * once those pass, hands the data to CheckCross or CheckConnect, which build the model and spell
 * the answers in turn. Two maps carried from level to level catch repeated answer sets and
 * overused words. The word sets it compares against come from plain text, one word a line, through
 * ReadWordList and CommonWords.
 */
#include "word_link_check.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <sstream>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/ascii.h"
#include "modes/wordlink/rules/connect_puzzle_model.h"
#include "modes/wordlink/rules/cross_puzzle_model.h"
#include "modes/wordlink/rules/word_link_levels.h"

namespace {

// The wheel's letter scales end at 8 letters.
constexpr std::size_t MAX_WHEEL_LETTERS = 8;

// The empty test is needed because all_of is true for an empty range.
bool IsUpperWord(const std::string& w) {
  return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// What is wrong with the wheel and the answers' words, "" when nothing.
std::string CheckWords(const std::string& letters, const std::vector<std::string>& answers,
                       const std::set<std::string>& wordList, const WordFilter& filter,
                       const std::set<std::string>& common) {
  // This has to come first: the counts below index by c - 'A', which stays within 0 to 25 only for
  // A to Z. The same test on each answer guards its own counts.
  if (letters.empty() || letters.size() > MAX_WHEEL_LETTERS || !IsUpperWord(letters))
    return "the wheel \"" + letters + "\" is not 1 to 8 letters A to Z";
  if (answers.empty()) return "no answers";
  std::array<int, 26> wheel{};
  for (char c : letters) ++wheel[static_cast<std::size_t>(c - 'A')];
  std::set<std::string> seen;
  for (const auto& a : answers) {
    if (!IsUpperWord(a) || !wordList.count(a)) return "the answer \"" + a + "\" is not in the word list";
    if (filter.IsExcluded(a)) return "the answer \"" + a + "\" is an excluded word";
    if (!common.count(a)) return "the answer \"" + a + "\" is a name or no common word";
    if (!seen.insert(a).second) return "the answer \"" + a + "\" is there twice";
    // Counts afresh for each answer, so letters are used up within a word but not between words.
    // With the wheel "TEAS", "SEAT" passes, while "TEST" fails at its second T: need is 2, wheel
    // is 1.
    std::array<int, 26> need{};
    for (char c : a)
      if (++need[static_cast<std::size_t>(c - 'A')] > wheel[static_cast<std::size_t>(c - 'A')])
        return "the wheel \"" + letters + "\" cannot spell \"" + a + "\"";
  }
  return "";
}

// A missing cell reads as '?', which no answer contains by now, so "CAT" without its middle cell
// reads "C?T" and fails. Too few or too many cells fail the same comparison.
template <class Cells, class Answer>
std::string ReadsItsWord(const Cells& cells, const Answer& answer) {
  std::string read;
  for (const auto& cell : cells) read += cell ? static_cast<char>(cell->Letter()) : '?';
  return read == answer.Word() ? "" : "the answer \"" + answer.Word() + "\" reads \"" + read + "\" off its cells";
}

// Needs at least one answer, which CheckWords has made sure of: the walk over the grid starts at
// the first answer's first cell.
std::string CheckCross(CrossPuzzleData& data) {
  CrossPuzzleModel model;
  model.Init(&data);
  const CrossPuzzleModel::MapModel* map = model.GetMapModel();
  if (!map) return "the grid does not build";
  std::set<std::tuple<int, int, bool, int>> spans;
  for (const auto& a : data.Answers()) {
    if (std::string problem = ReadsItsWord(map->GetAnswerLetterModels(a), a); !problem.empty()) return problem;
    spans.insert({a.X(), a.Y(), a.IsVertical(), a.Length()});
  }
  // Every run of touching letters, either way, is an answer: no stray words on the board.
  for (const bool down : {false, true}) {
    const int lines = down ? map->Width() : map->Height(), along = down ? map->Height() : map->Width();
    for (int line = 0; line < lines; ++line) {
      // Has no step of its own; the end of the body moves i on.
      for (int i = 0; i < along;) {
        auto at = [&](int k) { return down ? map->GetLetterModel(line, k) : map->GetLetterModel(k, line); };
        int end = i;
        while (end < along && at(end)) ++end;
        if (end - i >= 2 && !spans.count({down ? line : i, down ? i : line, down, end - i}))
          return "the letters at (" + std::to_string(down ? line : i) + ", " + std::to_string(down ? i : line) + ") " +
                 (down ? "down" : "across") + " are no answer";
        // On an empty cell end equals i, so i + 1 is what keeps the loop moving; after a run, the
        // scan goes on at its end.
        i = std::max(end, i + 1);
      }
    }
  }
  // One crossword: every cell reached from the first over touching cells.
  std::vector<std::pair<int, int>> todo = {{data.Answers()[0].X(), data.Answers()[0].Y()}};
  std::set<std::pair<int, int>> reached(todo.begin(), todo.end());
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    // A cell is queued only when its insert is new, so each is visited once and the walk ends.
    // Neighbours can lie one step outside the grid, so this relies on GetLetterModel giving null
    // there.
    for (const auto& [nx, ny] : {std::pair{x + 1, y}, std::pair{x - 1, y}, std::pair{x, y + 1}, std::pair{x, y - 1}})
      if (map->GetLetterModel(nx, ny) && reached.insert({nx, ny}).second) todo.push_back({nx, ny});
  }
  std::size_t cells = 0;
  for (const auto& cell : map->GetMapData()) cells += cell ? 1 : 0;
  if (reached.size() != cells) return "the grid falls apart into pieces";
  for (const auto& a : data.Answers()) {
    // Judged before it is spelled, with the earlier answers already filled in, so the order of the
    // answers shapes what the model sees.
    const auto judged = model.CheckResult(a.Word());
    // A word whose letters all lie on crossings may be filled by the others already.
    if (judged.type == CrossPuzzleModel::LinkResultType::DuplicateSpelled && model.IsAnswerFilled(a)) continue;
    if (judged.type != CrossPuzzleModel::LinkResultType::Right || !judged.answer || *judged.answer != a)
      return "spelling \"" + a.Word() + "\" is not judged right";
    model.SpellAnswer(a);
  }
  return map->IsFillCompleted() ? "" : "spelling every answer leaves the grid unfilled";
}

// Unlike in CheckCross, an answer judged a duplicate is a problem here: each has a row of its own,
// which no other answer can fill.
std::string CheckConnect(ConnectPuzzleData& data) {
  ConnectPuzzleModel model;
  model.Init(&data);
  if (model.GetMapData().size() != data.Answers().size()) return "the rows do not build";
  for (const auto& a : data.Answers()) {
    if (std::string problem = ReadsItsWord(model.GetAnswerLetterModels(a), a); !problem.empty()) return problem;
    const auto judged = model.CheckResult(a.Word());
    if (judged.type != ConnectPuzzleModel::LinkResultType::Right || !judged.answer || *judged.answer != a)
      return "spelling \"" + a.Word() + "\" is not judged right";
    model.SpellAnswer(a);
  }
  return model.IsFillCompleted() ? "" : "spelling every answer leaves rows unfilled";
}

// The level's answers in *words and what is wrong with it, "" when nothing. A level that did not
// read is named by the reader's own line, which names the level too.
template <class Data>
std::string CheckLevel(int level, Data& data, std::string (*checkModel)(Data&), const std::set<std::string>& wordList,
                       const WordFilter& filter, const std::set<std::string>& common, std::vector<std::string>* words) {
  // Collected before any check can return, so the caller counts the words of a faulty level too.
  for (const auto& a : data.Answers()) words->push_back(a.Word());
  if (!data.IsLevelValid()) return data.LevelError();
  std::string problem = CheckWords(data.Letters(), *words, wordList, filter, common);
  // The model runs only on words that passed, as CheckCross and ReadsItsWord depend on that.
  if (problem.empty()) problem = checkModel(data);
  return problem.empty() ? "" : "level " + std::to_string(level) + ": " + problem;
}

}  // namespace

std::string CheckWordLinkLevels(PuzzleType type, const std::set<std::string>& wordList, const WordFilter& filter,
                                const std::set<std::string>& common) {
  const int count = WordLinkLevels::LevelCount(type);
  if (count == 0) return "no levels";
  std::vector<std::string> problems;
  std::map<std::string, int> firstWithAnswers;
  std::map<std::string, int> levelsOf;
  for (int level = 1; level <= count; ++level) {
    std::unique_ptr<BasePuzzleData> made = WordLinkLevels::GetPuzzleData(type, level, 0);
    std::string problem;
    std::vector<std::string> words;
    // A null pointer fails both casts and ends up in the last branch, as does data of another
    // type.
    if (auto* cross = dynamic_cast<CrossPuzzleData*>(made.get())) {
      problem = CheckLevel(level, *cross, CheckCross, wordList, filter, common, &words);
    } else if (auto* connect = dynamic_cast<ConnectPuzzleData*>(made.get())) {
      problem = CheckLevel(level, *connect, CheckConnect, wordList, filter, common, &words);
    } else {
      problem = "level " + std::to_string(level) + ": no puzzle data";
    }
    // Sorting makes the key independent of the answers' order. The space after each word keeps
    // "AB", "C" apart from "A", "BC".
    std::sort(words.begin(), words.end());
    std::string key;
    for (const auto& w : words) key += w + ' ';
    if (problem.empty()) {
      // Only a level without a problem is entered, and the first one keeps its place: if levels 4,
      // 9 and 12 ask for the same answers, 9 and 12 both name 4.
      auto [it, added] = firstWithAnswers.emplace(key, level);
      if (!added)
        problem = "level " + std::to_string(level) + ": the same answers as level " + std::to_string(it->second);
    }
    for (const auto& w : words) {
      // The count stands left of the && so that it rises even when the level already has a
      // problem. Testing for equality names a word at most once: with a limit of 3, at its fourth
      // level and not again at the fifth.
      if (++levelsOf[w] == WORD_LINK_MAX_REPEATS + 1 && problem.empty())
        problem = "level " + std::to_string(level) + ": \"" + w + "\" answers more than " +
                  std::to_string(WORD_LINK_MAX_REPEATS) + " levels";
    }
    if (!problem.empty()) problems.push_back(problem);
  }
  std::string report;
  // Seven problems give the first five, then "; and 2 more".
  for (std::size_t i = 0; i < problems.size() && i < 5; ++i) report += (i ? "; " : "") + problems[i];
  if (problems.size() > 5) report += "; and " + std::to_string(problems.size() - 5) + " more";
  return report;
}

namespace {

// Every line of the text without its line end, empty ones left out.
template <class F>
void ForEachLine(const std::string& text, F&& use) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    // Text with CRLF line ends leaves a '\r' that would keep a word from matching. Emptiness is
    // tested after it is removed, so a line of '\r' alone is dropped too.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) use(line);
  }
}

}  // namespace

// Words are kept in the case they come in, and CheckWords looks up upper case, so a lower-case
// entry matches no answer.
std::set<std::string> ReadWordList(const std::string& text) {
  std::set<std::string> words;
  ForEachLine(text, [&](const std::string& line) { words.insert(line); });
  return words;
}

std::set<std::string> CommonWords(const std::string& dictionaryText) {
  std::set<std::string> words;
  ForEachLine(dictionaryText, [&](std::string line) {
    // Must come before the upper-casing, which would wipe out the difference between a name and a
    // common word. One byte outside a to z, such as an apostrophe or part of an accented letter,
    // drops the whole line.
    if (!std::all_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return;
    words.insert(engine::AsciiUpper(line));
  });
  return words;
}
