/*
 * Applies the extra-word and found-word rules to the bound puzzle data, using one word lookup
 * shared by every model. Until Init binds data, the recording methods do nothing.
 */
#include "data/base_puzzle_model.h"

#include <utility>

namespace {

BasePuzzleModel::WordLookup& Lookup() {
  static BasePuzzleModel::WordLookup lookup;
  return lookup;
}

}  // namespace

void BasePuzzleModel::SetWordLookup(WordLookup lookup) { Lookup() = std::move(lookup); }

bool BasePuzzleModel::IsExtraWord(const std::string& word) const {
  const WordLookup& lookup = Lookup();
  // Calling an empty std::function would throw, so it is tested first.
  return lookup && lookup(word);
}

bool BasePuzzleModel::IsDuplicateExtraWord(const std::string& word) const {
  return puzzleData != nullptr && puzzleData->ExtraFound().count(word) != 0;
}

void BasePuzzleModel::AddExtraWord(const std::string& word) {
  if (puzzleData == nullptr) return;
  // A new key starts at 0: finding a word twice gives a count of 2, but one found-word entry.
  ++puzzleData->ExtraFound()[word];
  TryAddFoundWord(word);
}

void BasePuzzleModel::TryAddFoundWord(const std::string& word) {
  if (puzzleData != nullptr) puzzleData->AddFoundWord(word);
}

void BasePuzzleModel::MergeExtraWords(const std::map<std::string, int>& words) {
  if (puzzleData == nullptr) return;
  for (const auto& [word, count] : words) puzzleData->ExtraFound()[word] = count;
}

void BasePuzzleModel::MergeFoundWords(const std::vector<std::string>& words) {
  for (const auto& word : words) TryAddFoundWord(word);
}
