#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/base_binary_level_data.h"
#include "data/base_puzzle_data.h"
#include "data/letter_block.h"
#include "engine/log.h"
#include "modes/wordlink/rules/puzzle_dump.h"

// What every Cross and Connect answer has: its word and whether its letters carry coins.
class WordLinkAnswer {
 public:
  // The word's length in letters (16-bit units, as the board counts cells and slots).
  int Length() const { return static_cast<int>(ToLetterUnits(word).size()); }
  const std::string& Word() const { return word; }
  void SetWord(std::string value) { word = std::move(value); }
  int Coin() const { return coin; }
  void SetCoin(int value) { coin = value; }

  bool operator==(const WordLinkAnswer&) const = default;

 protected:
  std::string word;
  // Non-zero: the letters this answer brings carry coins.
  int32_t coin = 0;
};

// What a Cross and a Connect level keep alike: the wheel's letters, the answers, the hint and spell
// steps of the player's progress, the uses of each hint, and why the level did not read. The
// modes' VisitJSD name these members, so the snapshot JSON is each mode's own by-name form.
template <class Answer, class HintStep, class SpellStep>
class WordLinkPuzzleData : public BasePuzzleData {
 public:
  // Empty unless the last Init met a level it could not read.
  const std::string& LevelError() const { return levelError; }
  bool IsLevelValid() const { return levelError.empty(); }

  const std::string& Letters() const { return letters; }
  const std::vector<Answer>& Answers() const { return answers; }
  const std::vector<HintStep>& HintSteps() const { return hintSteps; }
  const std::vector<SpellStep>& SpellSteps() const { return spellSteps; }
  int Hint1() const { return hint1; }
  void SetHint1(int value) { hint1 = value; }
  int Hint2() const { return hint2; }
  void SetHint2(int value) { hint2 = value; }
  int Hint3() const { return hint3; }
  void SetHint3(int value) { hint3 = value; }

  // Diagnostics only: the readable snapshot JSON between two frame lines.
  virtual std::string Dump() const { return DumpPuzzleJson(ToJSON()); }

 protected:
  // The start of a level's Init: the last level's answers and progress forgotten, the letters read.
  void StartLevel(PuzzleType type, int levelId, int levelSmallId, const Nivra::Json& json) {
    BasePuzzleData::Init(type, levelId, levelSmallId, json);
    answers.clear();
    hintSteps.clear();
    spellSteps.clear();
    hint1 = hint2 = hint3 = 0;
    id = levelId;
    levelError.clear();
    letters = level_json::Text(json, "letters");
  }
  // An answer text that does not read in `form`: logged, and every answer dropped, so the level
  // cannot be played.
  void RefuseAnswer(const char* tag, int levelId, const std::string& text, const char* form) {
    levelError = "level " + std::to_string(levelId) + ": answer \"" + text + "\" is not " + form;
    engine::Log::Error(tag, levelError);
    answers.clear();
  }

  std::string letters;
  // Level order.
  std::vector<Answer> answers;
  std::vector<HintStep> hintSteps;
  std::vector<SpellStep> spellSteps;
  int32_t hint1 = 0;
  int32_t hint2 = 0;
  int32_t hint3 = 0;
  // Not saved.
  std::string levelError;
};
