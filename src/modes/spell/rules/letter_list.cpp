/*
 * Keeps an ordered list of shared letter tiles that can be read and set as text. Both Exclude
 * forms choose tiles through LetterExclusion, then take those same tiles out with Remove.
 * Protection matches by character, removal by pointer.
 */
#include "modes/spell/rules/letter_list.h"

#include <algorithm>

#include "data/letter_block.h"
#include "modes/spell/rules/letter_exclusion.h"

namespace {
char16_t CharOf(const Letter& letter) { return letter.ch; }
}  // namespace

void LetterList::Clear() { letters.clear(); }

int LetterList::PushLetter(LetterPtr letter) {
  letters.push_back(std::move(letter));
  return static_cast<int>(letters.size()) - 1;
}

int LetterList::PushLetter(char16_t ch) { return PushLetter(std::make_shared<Letter>(ch)); }

std::string LetterList::Content() const {
  std::string text;
  for (const LetterPtr& letter : letters) {
    if (letter) AppendLetterUnit(text, letter->ch);
    else text += '_';
  }
  return text;
}

void LetterList::SetContent(const std::string& text) {
  letters.clear();
  for (char16_t unit : ToLetterUnits(text)) letters.push_back(std::make_shared<Letter>(unit));
}

void LetterList::SetLetters(const std::vector<LetterPtr>* value) {
  // Copies the pointers, so both lists then share the same tiles.
  if (value) letters = *value;
}

bool LetterList::RemoveLetter(const LetterPtr& letter) {
  // Compares pointers: another tile with the same character does not match.
  auto it = std::find(letters.begin(), letters.end(), letter);
  if (it == letters.end()) return false;
  letters.erase(it);
  return true;
}

LetterPtr LetterList::GetLetter(int index) const {
  if (index < 0 || index >= static_cast<int>(letters.size())) return nullptr;
  return letters[static_cast<std::size_t>(index)];
}

// May return fewer than asked. From A, A, B with subset A and a count of 5, one A is protected,
// and the other A and the B are taken.
std::vector<LetterPtr> LetterList::Exclude(const std::vector<LetterPtr>& subset, int exclusionCount) {
  std::vector<LetterPtr> taken = LetterExclusion::SelectRandom(letters, subset, exclusionCount, CharOf);
  Remove(taken);
  return taken;
}

std::vector<LetterPtr> LetterList::Exclude(const std::vector<LetterPtr>& subset,
                                           const std::vector<LetterPtr>& exclusionList) {
  std::vector<LetterPtr> taken = LetterExclusion::SelectListed(letters, subset, exclusionList, CharOf);
  Remove(taken);
  return taken;
}

void LetterList::Remove(const std::vector<LetterPtr>& taken) {
  for (const LetterPtr& letter : taken) RemoveLetter(letter);
}
