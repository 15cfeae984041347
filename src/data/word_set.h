#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

// The word list that decides extra words. Membership is exact: case, blanks and every character
// count, so the list and the desk must share one spelling.
class WordSet {
 public:
  WordSet() = default;
  // One word per line; a line ends at a line feed, a carriage return or both, and is kept as is.
  explicit WordSet(std::string_view text);

  bool HasWord(const std::string& word) const { return allWords.count(word) != 0; }
  size_t Count() const { return allWords.size(); }

 private:
  std::unordered_set<std::string> allWords;
};
