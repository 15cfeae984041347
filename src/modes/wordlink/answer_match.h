#pragma once

#include <string>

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
