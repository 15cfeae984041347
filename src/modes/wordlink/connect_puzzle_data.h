#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/base_puzzle_data.h"

// A Connect level and the player's progress in it: each answer is its own row of letter slots,
// addressed (answer index, letter index); progress is kept as the letters revealed and the answers
// spelled, in order, so a snapshot replays into the same rows (ConnectPuzzleModel builds them).
//
// The level JSON ("letters", "answers" as "word:coin" texts) differs from the snapshot JSON, which
// is the by-name form of the members.
class ConnectPuzzleData : public BasePuzzleData {
 public:
  class AnswerData {
   public:
    // Equal after ASCII upper-casing of both (none is never right).
    bool IsRight(const std::string& candidate) const;
    // The word's length in letters (16-bit units, as the row counts slots).
    int Length() const;

    const std::string& Word() const { return word; }
    void SetWord(std::string value) { word = std::move(value); }
    int Coin() const { return coin; }
    void SetCoin(int value) { coin = value; }
    int AnswerIndex() const { return answerIndex; }
    void SetAnswerIndex(int value) { answerIndex = value; }

    bool operator==(const AnswerData&) const = default;

    template <class V>
    void VisitJSD(V& v) {
      JSD(v, word);
      JSD(v, coin);
      JSD(v, answerIndex);
    }

   private:
    std::string word;
    // Non-zero: every letter of the row carries a coin.
    int32_t coin = 0;
    // The answer's position in the level's list.
    int32_t answerIndex = 0;
  };

  // One letter revealed by a hint.
  struct HintStep {
    int32_t answerIndex = 0;
    int32_t letterIndex = 0;
    int AnswerIndex() const { return answerIndex; }
    int LetterIndex() const { return letterIndex; }
    template <class V>
    void VisitJSD(V& v) {
      JSD(v, answerIndex);
      JSD(v, letterIndex);
    }
  };

  // One answer spelled.
  struct SpellStep {
    int32_t answerIndex = 0;
    int AnswerIndex() const { return answerIndex; }
    template <class V>
    void VisitJSD(V& v) {
      JSD(v, answerIndex);
    }
  };

  // A level whose answers do not read leaves the data without answers and LevelError() set; the
  // level cannot be played (the model builds no rows for it).
  void Init(PuzzleType type, int levelId, int levelSmallId, const Nivra::Json& json) override;
  Nivra::Json ToJSON() const override { return Nivra::JSDUtils::SerializeToJSON(*this); }
  bool FromJSON(const Nivra::Json* json) override { return Nivra::JSDUtils::Load(json, *this); }
  // Diagnostics only: the readable snapshot JSON between two frame lines.
  virtual std::string Dump() const;

  const std::string& LevelError() const { return levelError; }
  bool IsLevelValid() const { return levelError.empty(); }

  // Sets each answer's index to its position in the list; true when one was not (a damaged
  // snapshot).
  bool MendAnswerIndices();

  void AddHintStep(int answer, int letter) { hintSteps.push_back({answer, letter}); }
  void AddSpellStep(int answer) { spellSteps.push_back({answer}); }

  const std::string& Letters() const { return letters; }
  const std::vector<AnswerData>& Answers() const { return answers; }
  const std::vector<HintStep>& HintSteps() const { return hintSteps; }
  const std::vector<SpellStep>& SpellSteps() const { return spellSteps; }
  int Hint1() const { return hint1; }
  void SetHint1(int value) { hint1 = value; }
  int Hint2() const { return hint2; }
  void SetHint2(int value) { hint2 = value; }
  int Hint3() const { return hint3; }
  void SetHint3(int value) { hint3 = value; }
  // The uses of all three hints in this level.
  int HintCount() const { return hint1 + hint2 + hint3; }

  template <class V>
  void VisitJSD(V& v) {
    BasePuzzleData::VisitJSD(v);
    JSD(v, letters);
    JSD(v, answers);
    JSD(v, hintSteps);
    JSD(v, spellSteps);
    JSD(v, hint1);
    JSD(v, hint2);
    JSD(v, hint3);
  }

 private:
  std::string letters;
  // Level order: row i is answer i.
  std::vector<AnswerData> answers;
  std::vector<HintStep> hintSteps;
  std::vector<SpellStep> spellSteps;
  int32_t hint1 = 0;
  int32_t hint2 = 0;
  int32_t hint3 = 0;
  // Not saved.
  std::string levelError;
};
