#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/base_puzzle_data.h"

// One small level of a Spell level (one word, the target) and the play on it: the tiles, which of
// them are typed into which blank, excluded or hinted, and the hint counters. Every change lands
// here at once, so the snapshot (the by-name JSON of these members) restores the same board.
//
// Positions index the target's letters and tile indices the tile string, both in 16-bit units.
class SpellPuzzleData : public BasePuzzleData {
 public:
  // Builds the small level from its JSON ("target", "total", "ctrls", "blanks"). Blanks outside the
  // target are skipped (logged); a total the letters cannot reach gives fewer tiles (logged).
  void Init(PuzzleType type, int levelId, int levelSmallId, const Nivra::Json& json) override;
  Nivra::Json ToJSON() const override { return Nivra::JSDUtils::SerializeToJSON(*this); }
  bool FromJSON(const Nivra::Json* json) override { return Nivra::JSDUtils::Load(json, *this); }

  // Exact, case-sensitive equality with the target.
  bool IsRight(const std::string& word) const { return word == target; }

  // The fields themselves (shared with the model, not copied).
  const std::string& Target() const { return target; }
  int TotalCount() const { return totalCount; }
  std::vector<std::string>& CtrlWords() { return ctrlWords; }
  std::string& SelectLetters() { return selectLetters; }
  const std::string& SelectLetters() const { return selectLetters; }
  std::vector<int32_t>& ExclusionLettersIndex() { return exclusionLettersIndex; }
  std::vector<bool>& BlanksHintState() { return blanksHintState; }
  std::vector<bool>& BlanksFixedState() { return blanksFixedState; }
  std::vector<int32_t>& BlanksFilledState() { return blanksFilledState; }
  const std::vector<int32_t>& BlanksFilledState() const { return blanksFilledState; }
  int Hint1() const { return hint1; }
  void SetHint1(int value) { hint1 = value; }
  int Hint2() const { return hint2; }
  void SetHint2(int value) { hint2 = value; }

  template <class V>
  void VisitJSD(V& v) {
    BasePuzzleData::VisitJSD(v);
    JSD(v, target);
    JSD(v, totalCount);
    JSD(v, ctrlWords);
    JSD(v, selectLetters);
    JSD(v, exclusionLettersIndex);
    JSD(v, blanksHintState);
    JSD(v, blanksFixedState);
    JSD(v, blanksFilledState);
    JSD(v, hint1);
    JSD(v, hint2);
  }

  // The letters that fill the filler tiles: a to z without v, x and z.
  static constexpr const char* FILLER_LETTERS = "abcdefghijklmnopqrstuwy";

 private:
  using LettersUsedInfo = std::vector<std::pair<char16_t, int>>;

  // The tiles for the blank letters and every control word (one at a time), topped up with
  // distinct filler letters to totalCount. Not shuffled: the board places the tiles.
  static std::string InitLetters(const std::u16string& targetWord, const std::vector<std::string>& ctrlWords,
                                 int totalCount);
  // Each letter with its number of occurrences, in order of first occurrence.
  static LettersUsedInfo GetLettersUsedInfo(const std::u16string& word);
  // A letter already in info1 keeps the larger count and its place; a new one is appended.
  static void MergeLetters(LettersUsedInfo& lettersUsedInfo1, const LettersUsedInfo& lettersUsedInfo2);

  // Lower-cased.
  std::string target;
  int32_t totalCount = 0;
  // Lower-cased, level order.
  std::vector<std::string> ctrlWords;
  // One tile per letter, in tile-index order.
  std::string selectLetters;
  // In the order of exclusion.
  std::vector<int32_t> exclusionLettersIndex;
  // One entry per target position each.
  std::vector<bool> blanksHintState;
  std::vector<bool> blanksFixedState;
  // The tile index typed into the position, -1 for none (always -1 at a fixed position).
  std::vector<int32_t> blanksFilledState;
  int32_t hint1 = 0;
  int32_t hint2 = 0;
};
