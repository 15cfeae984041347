/*
 * Makes the extra-word list and checks a finished one against the same rules. BuildWordList
 * gathers dictionary and theme words in a set and writes out those the filter lets through;
 * CheckWordList reads such a text line by line, then looks up every answer of the levels in it.
 */
#include "word_list.h"

#include "engine/ascii.h"
#include <algorithm>
#include <set>
#include <sstream>

std::string BuildWordList(const std::string& dictionary, const std::vector<LevelTheme>& themes,
                          const WordFilter& filter) {
  // The set gives the strictly rising order that CheckWordList demands.
  std::set<std::string> words;
  std::istringstream lines(dictionary);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() < 3) continue;
    if (!std::all_of(line.begin(), line.end(), [](char c) { return c >= 'a' && c <= 'z'; })) continue;
    words.insert(engine::AsciiUpper(line));
  }
  // Theme words skip the tests on dictionary lines but still pass the filter below.
  for (const auto& theme : themes) words.insert(theme.words.begin(), theme.words.end());
  std::string out;
  for (const auto& w : words) {
    if (filter.IsExcluded(w)) continue;
    out += w;
    out += '\n';
  }
  return out;
}

std::string CheckWordList(const std::string& list, const WordFilter& filter, const StackBinaryLevelsData& levels) {
  // Tested up front, because getline returns the last line alike with or without its line break.
  if (!list.empty() && list.back() != '\n') return "the last line does not end in a line break";
  std::set<std::string> words;
  std::vector<std::string> excluded;
  std::istringstream lines(list);
  std::string line, previous;
  for (int number = 1; std::getline(lines, line); ++number) {
    const std::string where = "line " + std::to_string(number) + ": ";
    if (line.size() < 3 || !std::all_of(line.begin(), line.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
      return where + "\"" + line + "\" is not a word of 3 or more letters A to Z";
    // The first line always passes, being longer than the empty previous.
    if (line <= previous) return where + "\"" + line + "\" is out of order or repeated";
    // Collected rather than returned at once, so the message can give the full count with the
    // first five names.
    if (filter.IsExcluded(line)) excluded.push_back(line);
    words.insert(line);
    previous = line;
  }
  if (!excluded.empty()) {
    std::string names;
    for (std::size_t i = 0; i < excluded.size() && i < 5; ++i) names += (i ? ", " : "") + excluded[i];
    return std::to_string(excluded.size()) + " excluded word(s) in the list: " + names +
           (excluded.size() > 5 ? ", ..." : "");
  }
  for (const auto& [key, record] : levels.levelsData)
    for (const auto& a : record.answers)
      if (!words.count(a)) return "level " + key + ": the answer \"" + a + "\" is not in the list";
  return "";
}
