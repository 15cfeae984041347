#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "data/base_puzzle_data.h"

// A mode's rules over one level's play state. The model does not own the data: the screen that
// creates both keeps both, and binds the model once with Init.
class BasePuzzleModel {
 public:
  // Answers whether a word is in the loaded word list (exact match).
  using WordLookup = std::function<bool(const std::string&)>;

  virtual ~BasePuzzleModel() = default;

  virtual void Init(BasePuzzleData* data) { puzzleData = data; }

  // The owner of the word list (the puzzle manager) installs its lookup when the list is loaded
  // and lives to the end of the app; nullptr removes it. Without one no word is an extra word.
  static void SetWordLookup(WordLookup lookup);

  bool IsExtraWord(const std::string& word) const;
  bool IsDuplicateExtraWord(const std::string& word) const;
  // Counts the extra word once more and records it as found.
  void AddExtraWord(const std::string& word);
  void TryAddFoundWord(const std::string& word);
  // Sets each word's count (an existing count is replaced, not added to).
  void MergeExtraWords(const std::map<std::string, int>& words);
  void MergeFoundWords(const std::vector<std::string>& words);

 protected:
  BasePuzzleData* puzzleData = nullptr;
};
