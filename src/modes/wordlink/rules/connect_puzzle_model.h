#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/base_puzzle_model.h"
#include "modes/wordlink/rules/connect_puzzle_data.h"

// The Connect rules over one level's data: one row of letter slots per answer, built from the
// answers and replayed from the steps; the judging of spelled words (answers compared without
// regard to case), hints, and the grouping of the rows into display columns.
//
// Letters are shared objects: the rows hold them and the screen may keep them (one view per slot);
// a new Init builds new letters.
class ConnectPuzzleModel : public BasePuzzleModel {
 public:
  static constexpr int SINGLE_HINT_LETTERS_COUNT = 1;
  static constexpr int MUTIPLE_HINT_LETTERS_COUNT = 5;

  using AnswerData = ConnectPuzzleData::AnswerData;

  enum class LinkResultType {
    Right = 0,
    Extra = 1,
    DuplicateExtra = 2,
    Error = 3,
    LengthError = 4,
    DuplicateSpelled = 5
  };

  class LetterModel {
   public:
    enum class State { Empty = 0, Filled = 1 };

    State GetState() const { return state; }
    void SetState(State value) { state = value; }
    int AnswerIndex() const { return answerIndex; }
    void SetAnswerIndex(int value) { answerIndex = value; }
    int LetterIndex() const { return letterIndex; }
    void SetLetterIndex(int value) { letterIndex = value; }
    char16_t Letter() const { return letter; }
    void SetLetter(char16_t value) { letter = value; }
    bool IsHinted() const { return isHinted; }
    void SetIsHinted(bool value) { isHinted = value; }
    bool HasCoin() const { return hasCoin; }
    void SetHasCoin(bool value) { hasCoin = value; }
    bool IsCoinReceived() const { return isCoinReceived; }
    void SetIsCoinReceived(bool value) { isCoinReceived = value; }
    bool IsJigsawShow() const { return false; }

   private:
    State state = State::Empty;
    int answerIndex = 0;
    int letterIndex = 0;
    char16_t letter = 0;
    bool isHinted = false;
    bool hasCoin = false;
    bool isCoinReceived = false;
  };
  using LetterModelPtr = std::shared_ptr<LetterModel>;
  using Row = std::vector<LetterModelPtr>;

  struct LinkResult {
    LinkResultType type = LinkResultType::Error;
    // Set for Right and DuplicateSpelled.
    std::optional<AnswerData> answer;
  };

  struct HintResult {
    bool success = false;
    ::HintType type = ::HintType::Hint1;
    // The letters revealed by this use; none when nothing was revealed.
    std::optional<std::vector<LetterModelPtr>> hintLetters;
  };

  // Binds the data, builds the rows and replays the steps (steps outside the rows are skipped).
  // Data of another mode, or a level that did not read, gives no rows. Answer indices that are not
  // the answers' positions (a damaged snapshot) are mended and logged first: rows are found by them.
  void Init(BasePuzzleData* data) override;

  // The bound data as Connect data; null when it is another mode's.
  ConnectPuzzleData* PuzzleData() const;
  const std::vector<Row>& GetMapData() const { return mapData; }

  // None when either index lies outside the rows.
  LetterModelPtr GetLetterModel(int answerIndex, int letterIndex) const;
  // Letters neither filled nor hinted, rows in order and letters in order within a row.
  std::vector<LetterModelPtr> GetLetterModelsCanHint() const;
  bool HasLetterModelsCanHint() const;
  // A new list of the answer's row (empty outside the rows).
  std::vector<LetterModelPtr> GetAnswerLetterModels(const AnswerData& answer) const;
  // The letter's own answer (empty outside the answers).
  std::vector<AnswerData> GetPassPositionAnswers(const LetterModel& letterModel) const;
  // Every letter of every row Filled. Without rows (a level that did not read, another mode's data)
  // the level is not finished: it was never played.
  bool IsFillCompleted() const;

  // filled: every letter of the row Filled; solved: every letter Filled or hinted.
  void GetAnswerState(const AnswerData& answer, bool& filled, bool& solved) const;
  bool IsAnswerFilled(const AnswerData& answer) const;
  // lastAnswer becomes the last unfilled answer in level order (none when all are filled); true
  // only when exactly one answer is unfilled.
  bool GetLastAnswer(std::optional<AnswerData>& lastAnswer) const;
  std::vector<AnswerData> GetHintSolvedAnswers() const;
  bool HasTwoLettersAnswer() const;

  // Judges a spelled word; changes nothing. A word of two answers (in any case) names the first
  // one not filled.
  LinkResult CheckResult(const std::string& word) const;
  // Fills the row, appends one spell step and records the word as found.
  void SpellAnswer(const AnswerData& answer);

  bool CanUseHint(::HintType type) const { return HasLetterModelsCanHint(); }
  // The indices are the tapped slot, read by Hint2 only.
  HintResult UseHint(::HintType type, int answerIndex, int letterIndex);

  // Display columns: one (answers, most letters) pair per column, rows = the largest column.
  std::vector<std::pair<int, int>> GetLayout(int& rows) const;
  // Another split of a count into columns.
  static std::vector<int> GetColInfo(int total);
  // The first letter of the answer, neither filled nor hinted, at letterIndex > fromLetterIndex.
  bool FindNextElementPosInAnswer(const AnswerData& answer, int& answerIndex, int& letterIndex,
                                  int fromLetterIndex) const;
  // The first such letter of a random unsolved answer other than currentAnswer.
  bool FindNextElementPosInMap(int& answerIndex, int& letterIndex, int currentAnswer) const;

 private:
  const Row* RowOf(int answerIndex) const;

  std::vector<Row> mapData;
};
