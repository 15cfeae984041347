#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "modes/wordlink/rules/word_link_puzzle_data.h"

// One answer of a Connect level: its word, whether its row carries coins, and its row.
class ConnectAnswerData : public WordLinkAnswer {
 public:
  // Equal after ASCII upper-casing of both (none is never right); Cross compares exactly.
  bool IsRight(const std::string& candidate) const;

  int AnswerIndex() const { return answerIndex; }
  void SetAnswerIndex(int value) { answerIndex = value; }

  bool operator==(const ConnectAnswerData&) const = default;

  template <class V>
  void VisitJSD(V& v) {
    JSD(v, word);
    JSD(v, coin);
    JSD(v, answerIndex);
  }

 private:
  // The answer's position in the level's list.
  int32_t answerIndex = 0;
};

// One letter revealed by a hint.
struct ConnectHintStep {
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
struct ConnectSpellStep {
  int32_t answerIndex = 0;
  int AnswerIndex() const { return answerIndex; }
  template <class V>
  void VisitJSD(V& v) {
    JSD(v, answerIndex);
  }
};

// A Connect level and the player's progress in it: each answer is its own row of letter slots,
// addressed (answer index, letter index); progress is kept as the letters revealed and the answers
// spelled, in order, so a snapshot replays into the same rows (ConnectPuzzleModel builds them).
//
// The level JSON ("letters", "answers" as "word:coin" texts) differs from the snapshot JSON, which
// is the by-name form of the members.
class ConnectPuzzleData : public WordLinkPuzzleData<ConnectAnswerData, ConnectHintStep, ConnectSpellStep> {
 public:
  using AnswerData = ConnectAnswerData;
  using HintStep = ConnectHintStep;
  using SpellStep = ConnectSpellStep;

  // A level whose answers do not read leaves the data without answers and LevelError() set; the
  // level cannot be played (the model builds no rows for it).
  void Init(PuzzleType type, int levelId, int levelSmallId, const Nivra::Json& json) override;
  Nivra::Json ToJSON() const override { return Nivra::JSDUtils::SerializeToJSON(*this); }
  bool FromJSON(const Nivra::Json* json) override { return Nivra::JSDUtils::Load(json, *this); }

  // Sets each answer's index to its position in the list; true when one was not (a damaged
  // snapshot).
  bool MendAnswerIndices();

  void AddHintStep(int answer, int letter) { hintSteps.push_back({answer, letter}); }
  void AddSpellStep(int answer) { spellSteps.push_back({answer}); }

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
};
