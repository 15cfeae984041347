#include "data/stack_puzzle_model.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/game_utils.h"
#include "data/user_data.h"
#include "engine/log.h"

namespace {

StackPuzzleModel::UserDataProvider& Provider() {
  static StackPuzzleModel::UserDataProvider provider;
  return provider;
}

constexpr const char* kTag = "Puzzle";

}  // namespace

void StackPuzzleModel::SetUserDataProvider(UserDataProvider provider) { Provider() = std::move(provider); }

void StackPuzzleModel::Init(BasePuzzleData* data) {
  BasePuzzleModel::Init(data);
  stackData = dynamic_cast<StackPuzzleData*>(data);
}

StackPuzzleModel::LinkResult StackPuzzleModel::CheckResult(const AnswerPosition& answerPosition) {
  LinkResult result;
  result.answerPosition = answerPosition;
  StackPuzzleData* data = PuzzleData();
  if (data == nullptr) return result;
  StackPuzzleDeskData& desk = data->GetDeskData();
  bool markedFound = false;
  const int answer = desk.ReadLeftAnswer(answerPosition, result.word, &markedFound);
  const std::string& word = result.word;
  if (answer >= 0) {
    result.type = LinkResultType::Right;
    // A level's data is cold in memory when the player's levels are many: the desk's mark spares
    // the trip to the found words.
    if (!markedFound) {
      TryAddFoundWord(word);
      desk.MarkAnswerFound(answer);
    }
  } else if (word.empty() || answerPosition.count < 3) {
    // A word read off the desk has one letter a tile.
    result.type = LinkResultType::LengthError;
  } else if (IsExtraWord(word)) {
    result.type = IsDuplicateExtraWord(word) ? LinkResultType::DuplicateExtra : LinkResultType::Extra;
    AddExtraWord(word);
  } else {
    result.type = LinkResultType::Error;
  }
  return result;
}

bool StackPuzzleModel::IsRightAnswer(const std::string& word) const {
  const StackPuzzleData* data = PuzzleData();
  if (data == nullptr) return false;
  for (const AnswerData& a : data->GetDeskData().GetAnswersData()) {
    if (!a.IsSpelled() && a.Answer() == word) return true;
  }
  return false;
}

StackPuzzleModel::SpellResult StackPuzzleModel::SpellAnswer(const std::string& answer,
                                                            const AnswerPosition& answerPosition) {
  SpellResult result;
  StackPuzzleData* data = PuzzleData();
  if (data == nullptr) return result;
  StackPuzzleDeskData& desk = data->GetDeskData();

  // The first answer of that text not yet spelled: with a repeated answer, taking the first of any
  // state would mark the spelled one again and leave the level uncompletable. Found before the desk
  // is touched: tiles taken off for a word that is no answer would be lost to the answers left.
  AnswerData* spelled = nullptr;
  for (AnswerData& a : desk.GetAnswersData()) {
    if (!a.IsSpelled() && a.Answer() == answer) {
      spelled = &a;
      break;
    }
  }
  if (spelled == nullptr) {
    engine::Log::Error(kTag, "spelled word is no answer left: " + answer);
    return result;
  }

  // Any right answer ends a Hint1 line, whether or not it crossed it.
  result.resumeHintedBlocks = data->ClearHintBlocks();
  result.spelledBlocks = desk.GetLetterBlocks(answerPosition, true);
  result.gravityAdjustPositionsData = desk.AdjustBlockPositions();
  spelled->BeSpelled();
  result.answerData = spelled;

  const auto& answers = desk.GetAnswersData();
  if (std::none_of(answers.begin(), answers.end(), [](const AnswerData& a) { return !a.IsSpelled(); })) {
    result.complete = true;
    return result;
  }
  if (!data->CanSpellAnswer()) result.shuffleAdjustPositionsData = data->Shuffle();
  return result;
}

StackPuzzleModel::ShuffleResult StackPuzzleModel::Shuffle() {
  ShuffleResult result;
  StackPuzzleData* data = PuzzleData();
  if (data == nullptr) return result;
  // The Hint1 line is kept by position: its tiles are read before the re-lay moves them.
  std::vector<LetterBlockPtr> hinted = data->GetDeskData().GetHintedBlocks();
  result.shuffleAdjustPositionsData = data->Shuffle();
  // A re-lay that put every tile back where it was changed nothing: the Hint1 line still stands
  // and nothing is counted, just as the screen charges nothing for it.
  if (result.shuffleAdjustPositionsData.empty()) return result;
  if (data->ClearHintBlocks()) result.resumedHintBlocks = std::move(hinted);
  ++data->hint3;
  CountHint(CountedHint::Hint3);
  return result;
}

bool StackPuzzleModel::CanUseHint(HintType hintType) const {
  const StackPuzzleData* data = PuzzleData();
  if (data == nullptr) return false;
  if (hintType == HintType::Hint1) return data->CanSpellAnswer();
  for (const AnswerData& a : data->GetDeskData().GetAnswersData()) {
    if (!a.IsSolved()) return true;
  }
  return false;
}

StackPuzzleModel::HintResult StackPuzzleModel::UseHint(HintType hintType) {
  StackPuzzleData* data = PuzzleData();
  if (data == nullptr) return {};
  switch (hintType) {
    case HintType::Hint1: return UseHint1(*data);
    case HintType::Hint2: return UseHint2(*data);
    default:
      // The third hint is the shuffle booster.
      return {};
  }
}

StackPuzzleModel::HintResult StackPuzzleModel::UseHint1(StackPuzzleData& data) {
  HintResult result;
  StackPuzzleDeskData& desk = data.GetDeskData();
  // A line in progress that reads no answer left (a snapshot may hold one) could never be spelled:
  // it is ended, and this use starts a line that can, so what is paid for shows a real letter.
  std::string word;
  if (desk.GetHintData().IsDetermined() && desk.ReadLeftAnswer(desk.GetHintData().Position(), word) < 0) {
    engine::Log::Warning(kTag, "the Hint1 line reads no answer left: it is ended");
    result.endedHintBlocks = data.ClearHintBlocks();
  }
  StackPuzzleDeskData::HintSelectResult shown = desk.HintSelectLetter();
  if (!shown.shown) return result;
  result.success = true;
  result.hintLetters.push_back(shown.tile);
  result.solved = shown.solved;
  ++data.hint1;
  CountHint(CountedHint::Hint1);
  return result;
}

StackPuzzleModel::HintResult StackPuzzleModel::UseHint2(StackPuzzleData& data) {
  HintResult result;
  std::vector<AnswerData>& answers = data.GetDeskData().GetAnswersData();
  std::vector<std::pair<int, int>> empty;
  for (int a = 0; a < static_cast<int>(answers.size()); ++a) {
    for (int i = 0; i < answers[a].GetLettersCount(); ++i) {
      if (answers[a].GetLetterState(i) == StackPuzzleDeskData::LetterState::Empty) empty.emplace_back(a, i);
    }
  }
  if (empty.empty()) return result;
  GameUtils::Shuffle(empty);
  std::vector<int> touched;
  const int take = std::min<int>(MAX_HINT_NUM, static_cast<int>(empty.size()));
  for (int k = 0; k < take; ++k) {
    auto [a, i] = empty[k];
    answers[a].SetLetterState(i, StackPuzzleDeskData::LetterState::Hinted);
    result.hintLetters.push_back(answers[a].GetLetterBlock(i));
    if (std::find(touched.begin(), touched.end(), a) == touched.end()) touched.push_back(a);
  }
  for (int a : touched) {
    if (answers[a].IsSolved()) result.hintSolvedAnswers.push_back(&answers[a]);
  }
  result.success = true;
  ++data.hint2;
  CountHint(CountedHint::Hint2);
  return result;
}

void StackPuzzleModel::CountHint(CountedHint hint) {
  UserData* userData = Provider() ? Provider()() : nullptr;
  if (userData == nullptr) return;
  const PuzzleType type = puzzleData->GetPuzzleType();
  Statistics& statistics = userData->GetStatistics();
  switch (hint) {
    case CountedHint::Hint1: statistics.AddUsedHint1(type); break;
    case CountedHint::Hint2: statistics.AddUsedHint2(type); break;
    case CountedHint::Hint3: statistics.AddUsedHint3(type); break;
  }
  userData->MarkDirty();
}
