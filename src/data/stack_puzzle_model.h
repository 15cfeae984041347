#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/base_puzzle_model.h"
#include "data/stack_puzzle_data.h"

class UserData;

// The Stack rules over one level's play state: judging a drawn line, spelling a right answer off
// the desk (removal, gravity, column collapse and, when nothing can be read any more, the automatic
// reshuffle), the two hints, the shuffle booster, and the hint counts in the level and in the
// player's statistics.
class StackPuzzleModel : public BasePuzzleModel {
 public:
  using AnswerPosition = StackPuzzleDeskData::AnswerPosition;
  using AnswerData = StackPuzzleDeskData::AnswerData;
  using BlockMoveData = StackPuzzleDeskData::BlockMoveData;

  // The most answer letters one Hint2 reveals.
  static constexpr int MAX_HINT_NUM = 5;

  enum class LinkResultType { Right = 0, Extra = 1, DuplicateExtra = 2, Error = 3, LengthError = 4 };

  struct LinkResult {
    LinkResultType type = LinkResultType::Error;
    AnswerPosition answerPosition;
    std::string word;
  };

  struct HintResult {
    bool success = false;
    // Hint1: the one desk tile to show. Hint2: the answer rows' own tiles revealed.
    std::vector<LetterBlockPtr> hintLetters;
    // Hint2: the answers it completed (they stay on the desk until spelled); entries of the desk.
    std::vector<const AnswerData*> hintSolvedAnswers;
    // Hint1: every tile of its line is now shown.
    bool solved = false;
    // Hint1: the shown tiles of a line it ended because the line reads no answer left.
    std::optional<std::vector<LetterBlockPtr>> endedHintBlocks;
  };

  struct SpellResult {
    bool complete = false;
    // The answer marked spelled (an entry of the desk); null when the word was no unspelled answer,
    // and then nothing else changed.
    const AnswerData* answerData = nullptr;
    std::vector<LetterBlockPtr> spelledBlocks;
    std::vector<BlockMoveData> gravityAdjustPositionsData;
    // The automatic reshuffle's moves, when it ran.
    std::optional<std::vector<BlockMoveData>> shuffleAdjustPositionsData;
    // The shown tiles of a Hint1 line the answer ended.
    std::optional<std::vector<LetterBlockPtr>> resumeHintedBlocks;
  };

  struct ShuffleResult {
    std::vector<BlockMoveData> shuffleAdjustPositionsData;
    std::optional<std::vector<LetterBlockPtr>> resumedHintBlocks;
  };

  // Where hint uses are counted: the runtime's player data. The runtime installs it and outlives
  // every model; without one (tests, tools) hints are counted in the level only.
  using UserDataProvider = std::function<UserData*()>;
  static void SetUserDataProvider(UserDataProvider provider);

  void Init(BasePuzzleData* data) override;
  // The bound data as Stack data; null when it is another mode's.
  StackPuzzleData* PuzzleData() const { return stackData; }

  LinkResult CheckResult(const AnswerPosition& answerPosition);
  // The word equals (exactly) an answer not yet spelled.
  bool IsRightAnswer(const std::string& word) const;
  SpellResult SpellAnswer(const std::string& answer, const AnswerPosition& answerPosition);
  // The shuffle booster (Hint3).
  ShuffleResult Shuffle();
  bool CanUseHint(HintType hintType) const;
  HintResult UseHint(HintType hintType);

 private:
  enum class CountedHint { Hint1, Hint2, Hint3 };
  void CountHint(CountedHint hint);
  HintResult UseHint1(StackPuzzleData& data);
  HintResult UseHint2(StackPuzzleData& data);

  // The bound data's Stack type, found once by Init: judging runs on every line drawn.
  StackPuzzleData* stackData = nullptr;
};
