/*
 * Holds the letter rows of a Connect level and applies the player's moves to them. Init builds one
 * row per answer and replays the saved hint and spell steps over the rows; afterwards SpellAnswer
 * and UseHint change the letters and append the matching step to the puzzle data, so letters and
 * steps must change together. The other methods read this state to judge words, find letters open
 * to a hint and lay out columns. Rows are found by answer index, so that index must equal the
 * answer's place in the list.
 */
#include "modes/wordlink/rules/connect_puzzle_model.h"

#include <algorithm>
#include <cmath>

#include "core/game_utils.h"
#include "data/letter_block.h"
#include "engine/log.h"
#include "engine/random.h"
#include "modes/wordlink/rules/answer_match.h"
#include "modes/wordlink/rules/mode_user_data.h"

namespace {

constexpr const char* kTag = "Connect";

using LetterModel = ConnectPuzzleModel::LetterModel;
using LetterModelPtr = ConnectPuzzleModel::LetterModelPtr;

// The one test for a letter that a hint may still reveal; the random hints, the aimed hint and
// both searches for a next position use it.
bool CanHint(const LetterModel& letter) {
  return letter.GetState() != LetterModel::State::Filled && !letter.IsHinted();
}

// Column sizes: up to `one` in one column, up to `two` in two, more in three.
std::vector<int> SplitIntoColumns(int count, int one, int two) {
  // A count of 0 also lands here and gives one column of size 0, not an empty list.
  if (count <= one) return {count};
  if (count <= two) {
    const int first = static_cast<int>(std::ceil(count * 0.5));
    return {first, count - first};
  }
  // Rounding up keeps the last column the shortest: 11 gives 4, 4 and 3.
  const int first = static_cast<int>(std::ceil(count / 3.0));
  return {first, first, count - 2 * first};
}

}  // namespace

void ConnectPuzzleModel::Init(BasePuzzleData* data) {
  BasePuzzleModel::Init(data);
  // Cleared before the checks below, so a refused level leaves no rows of the previous one behind.
  mapData.clear();
  ConnectPuzzleData* connect = PuzzleData();
  if (connect == nullptr) {
    engine::Log::Error(kTag, "the model was given no Connect level");
    return;
  }
  if (!connect->IsLevelValid()) {
    engine::Log::Error(kTag,
                       "level " + std::to_string(connect->GetId()) + " cannot be played: " + connect->LevelError());
    return;
  }
  // Must come before the rows are built and the steps replayed: an answer with a wrong index would
  // look up another answer's row.
  if (connect->MendAnswerIndices()) {
    engine::Log::Warning(kTag, "level " + std::to_string(connect->GetId()) +
                                   ": the saved answer indices did not match their rows and were mended");
  }
  const auto& answers = connect->Answers();
  mapData.reserve(answers.size());
  for (size_t i = 0; i < answers.size(); ++i) {
    // Slots are counted in UTF-16 units, not bytes, and a step's letter index counts the same
    // units.
    const std::u16string units = ToLetterUnits(answers[i].Word());
    Row row;
    row.reserve(units.size());
    for (size_t j = 0; j < units.size(); ++j) {
      auto letter = std::make_shared<LetterModel>();
      letter->SetLetter(units[j]);
      letter->SetAnswerIndex(static_cast<int>(i));
      letter->SetLetterIndex(static_cast<int>(j));
      // The coin belongs to the answer, so any value but 0 marks each letter of its row.
      letter->SetHasCoin(answers[i].Coin() != 0);
      row.push_back(std::move(letter));
    }
    mapData.push_back(std::move(row));
  }
  // Replays saved progress. A step that points outside the rows is skipped, and a coin on a
  // replayed letter is marked received, which SpellAnswer and UseHint do not do themselves.
  for (const auto& step : connect->HintSteps()) {
    LetterModelPtr letter = GetLetterModel(step.AnswerIndex(), step.LetterIndex());
    if (!letter) continue;
    letter->SetIsHinted(true);
    if (letter->HasCoin()) letter->SetIsCoinReceived(true);
  }
  for (const auto& step : connect->SpellSteps()) {
    const Row* row = RowOf(step.AnswerIndex());
    if (row == nullptr) continue;
    for (const LetterModelPtr& letter : *row) {
      letter->SetState(LetterModel::State::Filled);
      if (letter->HasCoin()) letter->SetIsCoinReceived(true);
    }
  }
}

// Null when there is no data or it is of another mode, so callers test the result before use.
ConnectPuzzleData* ConnectPuzzleModel::PuzzleData() const { return dynamic_cast<ConnectPuzzleData*>(puzzleData); }

// Null for an index outside the rows, including the -1 that the position searches report for
// "none". The pointer leads into mapData and is good only until Init rebuilds it.
const ConnectPuzzleModel::Row* ConnectPuzzleModel::RowOf(int answerIndex) const {
  if (answerIndex < 0 || answerIndex >= static_cast<int>(mapData.size())) return nullptr;
  return &mapData[static_cast<size_t>(answerIndex)];
}

LetterModelPtr ConnectPuzzleModel::GetLetterModel(int answerIndex, int letterIndex) const {
  const Row* row = RowOf(answerIndex);
  if (row == nullptr || letterIndex < 0 || letterIndex >= static_cast<int>(row->size())) return nullptr;
  return (*row)[static_cast<size_t>(letterIndex)];
}

std::vector<LetterModelPtr> ConnectPuzzleModel::GetLetterModelsCanHint() const {
  std::vector<LetterModelPtr> letters;
  for (const Row& row : mapData) {
    for (const LetterModelPtr& letter : row) {
      if (CanHint(*letter)) letters.push_back(letter);
    }
  }
  return letters;
}

// Stops at the first open letter, which spares building the list when only a yes or no is wanted.
bool ConnectPuzzleModel::HasLetterModelsCanHint() const {
  for (const Row& row : mapData) {
    for (const LetterModelPtr& letter : row) {
      if (CanHint(*letter)) return true;
    }
  }
  return false;
}

// The returned vector is a copy but its letters are shared with the map, so setting a letter's
// state through it changes the board. An unknown index gives an empty list.
std::vector<LetterModelPtr> ConnectPuzzleModel::GetAnswerLetterModels(const AnswerData& answer) const {
  const Row* row = RowOf(answer.AnswerIndex());
  return row ? *row : Row{};
}

// Rows do not cross in Connect, so a letter belongs to one answer at most.
std::vector<ConnectPuzzleModel::AnswerData> ConnectPuzzleModel::GetPassPositionAnswers(
    const LetterModel& letterModel) const {
  ConnectPuzzleData* connect = PuzzleData();
  const int index = letterModel.AnswerIndex();
  if (connect == nullptr || index < 0 || index >= static_cast<int>(connect->Answers().size())) return {};
  return {connect->Answers()[static_cast<size_t>(index)]};
}

bool ConnectPuzzleModel::IsFillCompleted() const {
  // Without this, the loops would find nothing unfilled and a level that has no rows would count
  // as completed.
  if (mapData.empty()) return false;
  for (const Row& row : mapData) {
    for (const LetterModelPtr& letter : row) {
      if (letter->GetState() != LetterModel::State::Filled) return false;
    }
  }
  return true;
}

// With C and A of CAT hinted and T open, both flags are false; once T is hinted too, solved is
// true and filled still false. An answer without a row has no letters to fail the test, so both
// come out true.
void ConnectPuzzleModel::GetAnswerState(const AnswerData& answer, bool& filled, bool& solved) const {
  wordlink::AnswerStateOf(GetAnswerLetterModels(answer), filled, solved);
}

bool ConnectPuzzleModel::IsAnswerFilled(const AnswerData& answer) const {
  bool filled = false, solved = false;
  GetAnswerState(answer, filled, solved);
  return filled;
}

// Without puzzle data the shared helper gets a null list, which yields false and an empty
// lastAnswer.
bool ConnectPuzzleModel::GetLastAnswer(std::optional<AnswerData>& lastAnswer) const {
  const ConnectPuzzleData* data = PuzzleData();
  return wordlink::LastUnfilledAnswer(*this, data ? &data->Answers() : nullptr, lastAnswer);
}

std::vector<ConnectPuzzleModel::AnswerData> ConnectPuzzleModel::GetHintSolvedAnswers() const {
  const ConnectPuzzleData* data = PuzzleData();
  return wordlink::HintSolvedAnswers(*this, data ? &data->Answers() : nullptr);
}

bool ConnectPuzzleModel::HasTwoLettersAnswer() const {
  const ConnectPuzzleData* data = PuzzleData();
  return wordlink::HasTwoLetterAnswer(data ? &data->Answers() : nullptr);
}

// Only judges and changes nothing: CAT is Right until SpellAnswer fills its row, then
// DuplicateSpelled.
ConnectPuzzleModel::LinkResult ConnectPuzzleModel::CheckResult(const std::string& word) const {
  const ConnectPuzzleData* data = PuzzleData();
  return wordlink::JudgeWord<LinkResult>(*this, data ? &data->Answers() : nullptr, word);
}

void ConnectPuzzleModel::SpellAnswer(const AnswerData& answer) {
  ConnectPuzzleData* connect = PuzzleData();
  if (connect == nullptr) return;
  for (const LetterModelPtr& letter : GetAnswerLetterModels(answer)) {
    if (letter->GetState() == LetterModel::State::Empty) letter->SetState(LetterModel::State::Filled);
  }
  // Each call appends a step, even for a row already full, so judge the word with CheckResult
  // first.
  connect->AddSpellStep(answer.AnswerIndex());
  TryAddFoundWord(answer.Word());
}

// Reveals letters and records them as hint steps. The two index arguments matter for Hint2 alone,
// which aims at one letter; Hint1 and Hint3 draw at random from the open letters.
ConnectPuzzleModel::HintResult ConnectPuzzleModel::UseHint(::HintType type, int answerIndex, int letterIndex) {
  HintResult result;
  result.type = type;
  ConnectPuzzleData* connect = PuzzleData();
  if (connect == nullptr) return result;
  std::vector<LetterModelPtr> candidates = GetLetterModelsCanHint();
  // With no open letter left, the method returns before any use is counted.
  if (candidates.empty()) return result;

  std::vector<LetterModelPtr> picked;
  switch (type) {
    case ::HintType::Hint1:
      picked = GameUtils::Random(candidates, SINGLE_HINT_LETTERS_COUNT, false, false);
      connect->SetHint1(connect->Hint1() + 1);
      break;
    case ::HintType::Hint3:
      picked = GameUtils::Random(candidates, MUTIPLE_HINT_LETTERS_COUNT, false, false);
      connect->SetHint3(connect->Hint3() + 1);
      break;
    case ::HintType::Hint2: {
      LetterModelPtr letter = GetLetterModel(answerIndex, letterIndex);
      if (letter && CanHint(*letter)) picked.push_back(letter);
      connect->SetHint2(connect->Hint2() + 1);
      break;
    }
  }
  ModeUserData::CountHintUse(connect->GetPuzzleType(), type);
  for (const LetterModelPtr& letter : picked) {
    letter->SetIsHinted(true);
    // The step is what brings the hint back on resume; the flag alone lives in the rows, which
    // Init rebuilds.
    connect->AddHintStep(letter->AnswerIndex(), letter->LetterIndex());
  }
  // Read before the move below, which leaves picked in an unspecified state.
  result.success = !picked.empty();
  if (result.success) result.hintLetters = std::move(picked);
  return result;
}

// Gives each column as a pair of its answer count and longest word, with rows set to the tallest
// column. Seven answers make columns of 4 and 3, so rows is 4.
std::vector<std::pair<int, int>> ConnectPuzzleModel::GetLayout(int& rows) const {
  std::vector<std::pair<int, int>> columns;
  rows = 0;
  ConnectPuzzleData* connect = PuzzleData();
  const int count = connect ? static_cast<int>(connect->Answers().size()) : 0;
  int next = 0;
  for (int size : SplitIntoColumns(count, 5, 10)) {
    int longest = 0;
    // Columns take the answers in list order, with next as the first index of the current column:
    // for seven answers, 0 to 3 and then 4 to 6.
    for (int i = 0; i < size; ++i)
      longest = std::max(longest, connect->Answers()[static_cast<size_t>(next + i)].Length());
    next += size;
    columns.emplace_back(size, longest);
    rows = std::max(rows, size);
  }
  return columns;
}

// Two columns last up to 12 here but up to 10 in GetLayout: 11 gives 6 and 5 here, and 4, 4 and 3
// there.
std::vector<int> ConnectPuzzleModel::GetColInfo(int total) { return SplitIntoColumns(total, 5, 12); }

// Searches forward only, strictly after fromLetterIndex: 1 starts at letter 2, and -1 takes in the
// whole row. Both outputs are -1 when nothing is open.
bool ConnectPuzzleModel::FindNextElementPosInAnswer(const AnswerData& answer, int& answerIndex, int& letterIndex,
                                                    int fromLetterIndex) const {
  for (const LetterModelPtr& letter : GetAnswerLetterModels(answer)) {
    if (CanHint(*letter) && letter->LetterIndex() >= fromLetterIndex + 1) {
      answerIndex = letter->AnswerIndex();
      letterIndex = letter->LetterIndex();
      return true;
    }
  }
  answerIndex = -1;
  letterIndex = -1;
  return false;
}

// Picks a random answer that still has an open letter and reports the first such letter. A
// currentAnswer of -1 leaves no answer out.
bool ConnectPuzzleModel::FindNextElementPosInMap(int& answerIndex, int& letterIndex, int currentAnswer) const {
  std::vector<const AnswerData*> candidates;
  if (ConnectPuzzleData* connect = PuzzleData()) {
    const auto& answers = connect->Answers();
    for (size_t i = 0; i < answers.size(); ++i) {
      if (static_cast<int>(i) == currentAnswer) continue;
      bool filled = false, solved = false;
      GetAnswerState(answers[i], filled, solved);
      // An unsolved answer has at least one letter neither filled nor hinted, so the final search
      // from -1 finds a position.
      if (!solved) candidates.push_back(&answers[i]);
    }
  }
  if (candidates.empty()) {
    answerIndex = -1;
    letterIndex = -1;
    return false;
  }
  // The upper bound has to be exclusive, since the size itself is no valid index.
  const AnswerData* chosen =
      candidates[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(candidates.size())))];
  return FindNextElementPosInAnswer(*chosen, answerIndex, letterIndex, -1);
}
