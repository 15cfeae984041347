#pragma once

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "data/letter_block.h"

// The answer rules the Cross and Connect models share: Model is the mode's model (with
// IsAnswerFilled, GetAnswerState and the word list's questions), Answers its level's answer list.

// The answer a spelled word names in a Cross or Connect level: the first answer it matches that is
// not filled yet, else the first it matches, else none. A word that two answers share is thus
// right until both are filled; the first match alone would leave the second unspellable.
template <class Answers, class Model>
const typename Answers::value_type* FirstMatch(const Answers& answers, const std::string& word, const Model& model) {
  const typename Answers::value_type* filled = nullptr;
  for (const auto& answer : answers) {
    if (!answer.IsRight(word)) continue;
    if (!model.IsAnswerFilled(answer)) return &answer;
    if (filled == nullptr) filled = &answer;
  }
  return filled;
}

namespace wordlink {

// An answer is filled when every letter of it is, and solved when each of its letters is filled or
// shows a hint.
template <class Letters>
void AnswerStateOf(const Letters& letters, bool& filled, bool& solved) {
  filled = true;
  solved = true;
  for (const auto& letter : letters) {
    const bool isFilled = letter->GetState() == std::decay_t<decltype(*letter)>::State::Filled;
    if (!isFilled) filled = false;
    if (!isFilled && !letter->IsHinted()) solved = false;
  }
}

// The one answer left unfilled in lastAnswer (true), else false with lastAnswer the last unfilled one.
template <class Model, class Answers>
bool LastUnfilledAnswer(const Model& model, const Answers* answers,
                        std::optional<typename Answers::value_type>& lastAnswer) {
  lastAnswer.reset();
  int unfilled = 0;
  if (answers) {
    for (const auto& answer : *answers) {
      if (model.IsAnswerFilled(answer)) continue;
      ++unfilled;
      lastAnswer = answer;
    }
  }
  return unfilled == 1;
}

// The answers hints have revealed completely but nobody has spelled yet.
template <class Model, class Answers>
Answers HintSolvedAnswers(const Model& model, const Answers* answers) {
  Answers out;
  if (!answers) return out;
  for (const auto& answer : *answers) {
    bool filled = false, solved = false;
    model.GetAnswerState(answer, filled, solved);
    if (!filled && solved) out.push_back(answer);
  }
  return out;
}

template <class Answers>
bool HasTwoLetterAnswer(const Answers* answers) {
  if (!answers) return false;
  for (const auto& answer : *answers) {
    if (answer.Length() == 2) return true;
  }
  return false;
}

// A linked word judged: an answer (right, or repeated once filled), else too short (under 3
// letters, 2 where a level has a two-letter answer), else not a word, else an extra word found
// before or now.
template <class Result, class Model, class Answers>
Result JudgeWord(const Model& model, const Answers* answers, const std::string& word) {
  using Type = decltype(Result{}.type);
  Result result;
  if (answers) {
    if (const auto* answer = FirstMatch(*answers, word, model)) {
      result.type = model.IsAnswerFilled(*answer) ? Type::DuplicateSpelled : Type::Right;
      result.answer = *answer;
      return result;
    }
  }
  const std::size_t shortest = HasTwoLetterAnswer(answers) ? 2 : 3;
  if (ToLetterUnits(word).size() < shortest) result.type = Type::LengthError;
  else if (!model.IsExtraWord(word)) result.type = Type::Error;
  else if (model.IsDuplicateExtraWord(word)) result.type = Type::DuplicateExtra;
  else result.type = Type::Extra;
  return result;
}

}  // namespace wordlink
