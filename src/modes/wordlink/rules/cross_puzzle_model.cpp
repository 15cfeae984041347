/*
 * Builds the letter grid of a Cross level and applies spelled answers and hints to it. MapModel
 * lays the answers into shared cells and replays the saved steps, while the outer model joins that
 * grid to the level data. Spelling and hinting change a cell and append its step to the data
 * together, so that a later replay reaches the same progress. Judging words and finding unfilled
 * answers go through the wordlink helpers. Init must succeed before hints or filling have any
 * cells to work on.
 */
#include "modes/wordlink/rules/cross_puzzle_model.h"

#include "core/game_utils.h"
#include "data/letter_block.h"
#include "engine/log.h"
#include "modes/wordlink/rules/answer_match.h"
#include "modes/wordlink/rules/mode_user_data.h"

namespace {

constexpr const char* kTag = "Cross";

using LetterModel = CrossPuzzleModel::LetterModel;
using LetterModelPtr = CrossPuzzleModel::LetterModelPtr;

// The cell of letter i of an answer.
void CellOf(const CrossAnswerData& answer, int i, int& x, int& y) {
  x = answer.IsVertical() ? answer.X() : answer.X() + i;
  y = answer.IsVertical() ? answer.Y() + i : answer.Y();
}

}  // namespace

// ---- MapModel ----------------------------------------------------------------------------------

CrossPuzzleModel::MapModel::MapModel(const CrossPuzzleData& puzzle) { Init(puzzle); }

bool CrossPuzzleModel::MapModel::Init(const CrossPuzzleData& puzzle, std::string* error) {
  // Zero sizes make IsOutMap true for any coordinate, so after a failure lookups return null
  // instead of indexing the cleared vector.
  auto fail = [&](const std::string& reason) {
    width = height = 0;
    data.clear();
    if (error) *error = reason;
    return false;
  };
  data.clear();
  // This check must come before the allocation and the cell writes: it limits the size and keeps
  // answers inside, and the loop below has no bounds test of its own. It measures by Length(), so
  // the number of letter units must agree with that.
  if (std::string reason = puzzle.GridError(); !reason.empty()) return fail(reason);
  width = puzzle.Width();
  height = puzzle.Height();
  // Slots are stored column by column and start as blank squares. With width 4 and height 3, cell
  // (2,1) is at 2 * 3 + 1 = 7.
  data.assign(static_cast<size_t>(width) * static_cast<size_t>(height), nullptr);

  for (const CrossAnswerData& answer : puzzle.Answers()) {
    const std::u16string units = ToLetterUnits(answer.Word());
    for (int i = 0; i < static_cast<int>(units.size()); ++i) {
      int x = 0, y = 0;
      CellOf(answer, i, x, y);
      // A reference to the slot itself, so assigning a new cell below puts it into the grid.
      LetterModelPtr& cell = data[static_cast<size_t>(x) * height + y];
      if (cell) {
        // A shared cell keeps the letter and coin of the earlier answer.
        cell->SetReferenceCount(cell->ReferenceCount() + 1);
        continue;
      }
      cell = std::make_shared<LetterModel>();
      cell->SetX(x);
      cell->SetY(y);
      cell->SetLetter(units[static_cast<size_t>(i)]);
      cell->SetHasCoin(answer.Coin() != 0);
      cell->SetReferenceCount(1);
    }
  }
  for (const CrossHintStep& step : puzzle.HintSteps()) {
    LetterModelPtr cell = GetLetterModel(step.X(), step.Y());
    if (!cell) continue;
    cell->SetIsHinted(true);
    // A coin on a replayed cell counts as already received. UseHint and SpellAnswer do not set
    // this flag during play.
    if (cell->HasCoin()) cell->SetIsCoinReceived(true);
  }
  for (const CrossSpellStep& step : puzzle.SpellSteps()) {
    LetterModelPtr cell = GetLetterModel(step.X(), step.Y());
    if (!cell) continue;
    // The hinted flag is left as it is, so a cell that was first hinted and then spelled is both
    // hinted and Filled.
    cell->SetState(LetterModel::State::Filled);
    if (cell->HasCoin()) cell->SetIsCoinReceived(true);
  }
  return true;
}

LetterModelPtr CrossPuzzleModel::MapModel::GetLetterModel(int x, int y) const {
  if (IsOutMap(x, y)) return nullptr;
  return data[static_cast<size_t>(x) * height + y];
}

std::vector<LetterModelPtr> CrossPuzzleModel::MapModel::GetLetterModelsCanHint() const {
  std::vector<LetterModelPtr> cells;
  for (const LetterModelPtr& cell : data) {
    if (cell && cell->GetState() != LetterModel::State::Filled && !cell->IsHinted()) cells.push_back(cell);
  }
  return cells;
}

// Must use the same condition as GetLetterModelsCanHint; otherwise CanUseHint could offer a hint
// for which UseHint finds no candidates. It stops at the first match and builds no list.
bool CrossPuzzleModel::MapModel::HasLetterMaodelsCanHint() const {
  for (const LetterModelPtr& cell : data) {
    if (cell && cell->GetState() != LetterModel::State::Filled && !cell->IsHinted()) return true;
  }
  return false;
}

// Skipped slots leave no gap, so the result can be shorter than the word and its indices then no
// longer match letter positions.
std::vector<LetterModelPtr> CrossPuzzleModel::MapModel::GetAnswerLetterModels(const CrossAnswerData& answer) const {
  std::vector<LetterModelPtr> cells;
  const int length = answer.Length();
  for (int i = 0; i < length; ++i) {
    int x = 0, y = 0;
    CellOf(answer, i, x, y);
    if (LetterModelPtr cell = GetLetterModel(x, y)) cells.push_back(std::move(cell));
  }
  return cells;
}

// Blank squares are ignored. A cell that is hinted but not spelled still holds completion back.
bool CrossPuzzleModel::MapModel::IsFillCompleted() const {
  for (const LetterModelPtr& cell : data) {
    if (cell && cell->GetState() != LetterModel::State::Filled) return false;
  }
  return true;
}

// False on a blank square or outside the grid, so it is not the opposite of IsFilled. A hinted
// cell that is not yet spelled still counts as Empty.
bool CrossPuzzleModel::MapModel::IsEmpty(int x, int y) const {
  LetterModelPtr cell = GetLetterModel(x, y);
  return cell && cell->GetState() == LetterModel::State::Empty;
}

bool CrossPuzzleModel::MapModel::IsFilled(int x, int y) const {
  LetterModelPtr cell = GetLetterModel(x, y);
  return cell && cell->GetState() == LetterModel::State::Filled;
}

bool CrossPuzzleModel::MapModel::IsHinted(int x, int y) const {
  LetterModelPtr cell = GetLetterModel(x, y);
  return cell && cell->IsHinted();
}

// ---- CrossPuzzleModel --------------------------------------------------------------------------

void CrossPuzzleModel::Init(BasePuzzleData* data) {
  BasePuzzleModel::Init(data);
  // The old grid is dropped before any check, so an early return cannot leave the previous level's
  // cells in place.
  mapModel.reset();
  CrossPuzzleData* cross = PuzzleData();
  if (cross == nullptr) {
    engine::Log::Error(kTag, "the model was given no Cross level");
    return;
  }
  if (!cross->IsLevelValid()) {
    engine::Log::Error(kTag, "level " + std::to_string(cross->GetId()) + " cannot be played: " + cross->LevelError());
    return;
  }
  // Built in a local and stored only on success, so a non-null mapModel is a fully built grid.
  auto map = std::make_unique<MapModel>();
  std::string error;
  if (!map->Init(*cross, &error)) {
    engine::Log::Error(kTag, "level " + std::to_string(cross->GetId()) + ": " + error);
    return;
  }
  mapModel = std::move(map);
}

CrossPuzzleData* CrossPuzzleModel::PuzzleData() const { return dynamic_cast<CrossPuzzleData*>(puzzleData); }

// Works from the answers' positions, not the grid, so it needs no built map. A cell where two
// answers cross returns both, as copies in level order.
std::vector<CrossAnswerData> CrossPuzzleModel::GetPassPositionAnswers(int x, int y) const {
  std::vector<CrossAnswerData> passing;
  if (CrossPuzzleData* cross = PuzzleData()) {
    for (const CrossAnswerData& answer : cross->Answers()) {
      if (answer.PassPostion(x, y)) passing.push_back(answer);
    }
  }
  return passing;
}

void CrossPuzzleModel::GetAnswerState(const CrossAnswerData& answer, bool& filled, bool& solved) const {
  if (!mapModel) {
    // Without a grid nothing is filled: the level must not count as done.
    filled = solved = false;
    return;
  }
  wordlink::AnswerStateOf(mapModel->GetAnswerLetterModels(answer), filled, solved);
}

bool CrossPuzzleModel::IsAnswerFilled(const CrossAnswerData& answer) const {
  bool filled = false, solved = false;
  GetAnswerState(answer, filled, solved);
  return filled;
}

// A null list is passed when the bound data is not Cross data.
bool CrossPuzzleModel::GetLastAnswer(std::optional<CrossAnswerData>& lastAnswer) const {
  const CrossPuzzleData* data = PuzzleData();
  return wordlink::LastUnfilledAnswer(*this, data ? &data->Answers() : nullptr, lastAnswer);
}

std::vector<CrossAnswerData> CrossPuzzleModel::GetHintSolvedAnswers() const {
  const CrossPuzzleData* data = PuzzleData();
  return wordlink::HintSolvedAnswers(*this, data ? &data->Answers() : nullptr);
}

bool CrossPuzzleModel::HasTwoLettersAnswer() const {
  const CrossPuzzleData* data = PuzzleData();
  return wordlink::HasTwoLetterAnswer(data ? &data->Answers() : nullptr);
}

CrossPuzzleModel::LinkResult CrossPuzzleModel::CheckResult(const std::string& word) const {
  const CrossPuzzleData* data = PuzzleData();
  return wordlink::JudgeWord<LinkResult>(*this, data ? &data->Answers() : nullptr, word);
}

void CrossPuzzleModel::SpellAnswer(const CrossAnswerData& answer) {
  CrossPuzzleData* cross = PuzzleData();
  if (cross == nullptr) return;
  if (mapModel) {
    for (const LetterModelPtr& cell : mapModel->GetAnswerLetterModels(answer)) {
      // A cell already filled by a crossing answer gets no second step. If a four-letter answer
      // shares one filled cell, three steps are added.
      if (cell->GetState() != LetterModel::State::Empty) continue;
      cross->AddSpellStep(cell->X(), cell->Y());
      cell->SetState(LetterModel::State::Filled);
    }
  }
  // Runs even without a grid, or when crossing answers had already filled all the cells.
  TryAddFoundWord(answer.Word());
}

bool CrossPuzzleModel::CanUseHint(HintType type) const {
  return mapModel != nullptr && mapModel->HasLetterMaodelsCanHint();
}

CrossPuzzleModel::HintResult CrossPuzzleModel::UseHint(HintType type, int x, int y) {
  HintResult result;
  result.type = type;
  CrossPuzzleData* cross = PuzzleData();
  if (cross == nullptr || !mapModel) return result;
  std::vector<LetterModelPtr> candidates = mapModel->GetLetterModelsCanHint();
  // Returns before any counter is touched, so a hint with nothing left to reveal is not counted as
  // used.
  if (candidates.empty()) return result;

  std::vector<LetterModelPtr> picked;
  const PuzzleType puzzleType = cross->GetPuzzleType();
  switch (type) {
    case HintType::Hint1:
      picked = GameUtils::Random(candidates, SINGLE_HINT_LETTERS_COUNT, false, false);
      cross->SetHint1(cross->Hint1() + 1);
      // Inside this class HintType is the Cross numbering, where Hint3 is 1 and Hint2 is 2. The
      // statistics take the shared enum, so its value is named here and not cast.
      ModeUserData::CountHintUse(puzzleType, ::HintType::Hint1);
      break;
    case HintType::Hint3:
      picked = GameUtils::Random(candidates, MUTIPLE_HINT_LETTERS_COUNT, false, false);
      cross->SetHint3(cross->Hint3() + 1);
      ModeUserData::CountHintUse(puzzleType, ::HintType::Hint3);
      break;
    case HintType::Hint2: {
      LetterModelPtr cell = mapModel->GetLetterModel(x, y);
      // The tap may hit a blank, filled or already hinted square or miss the grid; picked then
      // stays empty and success comes out false.
      if (cell && cell->GetState() != LetterModel::State::Filled && !cell->IsHinted()) picked.push_back(cell);
      cross->SetHint2(cross->Hint2() + 1);
      ModeUserData::CountHintUse(puzzleType, ::HintType::Hint2);
      break;
    }
  }
  // State stays Empty here: a hint shows the letter, and only spelling fills the cell.
  for (const LetterModelPtr& cell : picked) {
    cell->SetIsHinted(true);
    cross->AddHintStep(cell->X(), cell->Y());
  }
  // Must be read before the move below, which takes the cells out of picked.
  result.success = !picked.empty();
  if (result.success) result.hintLetters = std::move(picked);
  return result;
}
