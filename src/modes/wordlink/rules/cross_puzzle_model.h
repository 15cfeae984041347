#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/base_puzzle_model.h"
#include "modes/wordlink/rules/cross_puzzle_data.h"

// The Cross rules over one level's data: the grid of letter cells built from the answers and
// replayed from the steps, the judging of spelled words, the cells an answer fills and a hint
// reveals. Nothing here draws; the Cross screen shows what these operations report.
//
// Cells are shared objects: the grid holds them and the screen may keep them (one view per cell)
// for as long as it likes; a new Init builds new cells.
class CrossPuzzleModel : public BasePuzzleModel {
 public:
  static constexpr int SINGLE_HINT_LETTERS_COUNT = 1;
  static constexpr int MUTIPLE_HINT_LETTERS_COUNT = 5;

  // The Cross mode's own hint numbering (values in this order, not in the order of the names).
  enum class HintType { Hint1 = 0, Hint3 = 1, Hint2 = 2 };
  enum class LinkResultType {
    Right = 0,
    Extra = 1,
    DuplicateExtra = 2,
    Error = 3,
    LengthError = 4,
    DuplicateSpelled = 5
  };

  // One cell of the grid. A hinted cell shows its letter but stays Empty until an answer through it
  // is spelled.
  class LetterModel {
   public:
    enum class State { Empty = 0, Filled = 1 };

    State GetState() const { return state; }
    void SetState(State value) { state = value; }
    int X() const { return x; }
    void SetX(int value) { x = value; }
    int Y() const { return y; }
    void SetY(int value) { y = value; }
    char16_t Letter() const { return letter; }
    void SetLetter(char16_t value) { letter = value; }
    int ReferenceCount() const { return referenceCount; }
    void SetReferenceCount(int value) { referenceCount = value; }
    bool IsHinted() const { return isHinted; }
    void SetIsHinted(bool value) { isHinted = value; }
    bool HasCoin() const { return hasCoin; }
    void SetHasCoin(bool value) { hasCoin = value; }
    bool IsCoinReceived() const { return isCoinReceived; }
    void SetIsCoinReceived(bool value) { isCoinReceived = value; }

   private:
    State state = State::Empty;
    int x = 0;
    int y = 0;
    char16_t letter = 0;
    // How many answers pass through the cell.
    int referenceCount = 0;
    bool isHinted = false;
    bool hasCoin = false;
    bool isCoinReceived = false;
  };
  using LetterModelPtr = std::shared_ptr<LetterModel>;

  // The grid: width x height slots, each a cell or none (a blank square).
  class MapModel {
   public:
    static constexpr long long MAX_CELLS = CrossPuzzleData::MAX_GRID_CELLS;

    // Builds the grid from the data; use Init to learn whether that worked.
    explicit MapModel(const CrossPuzzleData& data);
    MapModel() = default;

    // The grid build: cells of the answers in level order, then the hint steps, then the spell
    // steps replayed (steps outside the grid or on a blank square are skipped). False, with the
    // reason in *error and an empty grid, when the size is out of range or an answer leaves the grid.
    bool Init(const CrossPuzzleData& data, std::string* error = nullptr);

    int Width() const { return width; }
    int Height() const { return height; }
    // Indexed [x * height + y].
    const std::vector<LetterModelPtr>& GetMapData() const { return data; }

    // None outside the grid or on a blank square.
    LetterModelPtr GetLetterModel(int x, int y) const;
    // Cells neither filled nor hinted, x from 0 up and, within each x, y from 0 up.
    std::vector<LetterModelPtr> GetLetterModelsCanHint() const;
    bool HasLetterMaodelsCanHint() const;
    // The answer's cells in letter order (slots outside the grid or blank give nothing).
    std::vector<LetterModelPtr> GetAnswerLetterModels(const CrossAnswerData& answer) const;
    // Every cell Filled (no cells: true).
    bool IsFillCompleted() const;

    bool IsOutMap(int x, int y) const { return x < 0 || y < 0 || x >= width || y >= height; }
    bool IsNone(int x, int y) const { return GetLetterModel(x, y) == nullptr; }
    bool IsEmpty(int x, int y) const;
    bool IsFilled(int x, int y) const;
    bool IsHinted(int x, int y) const;

   private:
    int width = 0;
    int height = 0;
    std::vector<LetterModelPtr> data;
  };

  struct LinkResult {
    LinkResultType type = LinkResultType::Error;
    // Set for Right and DuplicateSpelled.
    std::optional<CrossAnswerData> answer;
  };

  struct HintResult {
    bool success = false;
    HintType type = HintType::Hint1;
    // The cells revealed by this use; none when nothing was revealed.
    std::optional<std::vector<LetterModelPtr>> hintLetters;
  };

  // Binds the data and builds the grid; a grid that cannot be built is logged and left unbuilt
  // (GetMapModel() is null and no hint can be used).
  void Init(BasePuzzleData* data) override;

  // The bound data as Cross data; null when it is another mode's.
  CrossPuzzleData* PuzzleData() const;
  MapModel* GetMapModel() const { return mapModel.get(); }
  // Every cell of a built grid Filled; a grid that did not build is no finished level.
  bool IsFillCompleted() const { return mapModel && mapModel->IsFillCompleted(); }

  std::vector<CrossAnswerData> GetPassPositionAnswers(int x, int y) const;
  // filled: every cell Filled; solved: every cell Filled or hinted.
  void GetAnswerState(const CrossAnswerData& answer, bool& filled, bool& solved) const;
  bool IsAnswerFilled(const CrossAnswerData& answer) const;
  // lastAnswer becomes the last unfilled answer in level order (none when all are filled); true
  // only when exactly one answer is unfilled.
  bool GetLastAnswer(std::optional<CrossAnswerData>& lastAnswer) const;
  // Answers not filled but solved, in level order: the screen spells them next.
  std::vector<CrossAnswerData> GetHintSolvedAnswers() const;
  bool HasTwoLettersAnswer() const;

  // Judges a spelled word; changes nothing. A word of two answers names the first one not filled.
  LinkResult CheckResult(const std::string& word) const;
  // Fills the answer's empty cells (one spell step each) and records the word as found. The coin of
  // a newly filled cell is the screen's to pay.
  void SpellAnswer(const CrossAnswerData& answer);

  bool CanUseHint(HintType type) const;
  // x and y are the tapped cell, read by Hint2 only.
  HintResult UseHint(HintType type, int x, int y);

 private:
  std::unique_ptr<MapModel> mapModel;
};
