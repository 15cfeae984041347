#pragma once

#include <memory>
#include <string>
#include <vector>

// An earlier form of the Spell tile model, kept for the code that may still hold one; the board uses
// SpellPuzzleModel.
struct Letter {
  explicit Letter(char16_t c) : ch(c) {}
  char16_t ch;
};

using LetterPtr = std::shared_ptr<Letter>;

struct LetterData {
  std::string ch;
  int index = 0;
  int state = 0;
};

class LetterList {
 public:
  virtual ~LetterList() = default;

  virtual void Clear();
  // Both append and return the new index; a null letter is an empty entry.
  virtual int PushLetter(LetterPtr letter);
  virtual int PushLetter(char16_t ch);

  // The letters as text, "_" for an empty entry.
  std::string Content() const;
  // One new letter per character of the text (UTF-8); an empty text leaves the list empty.
  void SetContent(const std::string& text);
  const std::vector<LetterPtr>& Letters() const { return letters; }
  // A null list is ignored.
  void SetLetters(const std::vector<LetterPtr>* value);

  // False when the letter is not in the list.
  bool RemoveLetter(const LetterPtr& letter);
  // Null outside the list.
  LetterPtr GetLetter(int index) const;

  // One letter per letter of subset is protected (matched by letter), then exclusionCount random
  // letters, or the listed letters still unprotected, are taken out of the list and returned.
  std::vector<LetterPtr> Exclude(const std::vector<LetterPtr>& subset, int exclusionCount);
  std::vector<LetterPtr> Exclude(const std::vector<LetterPtr>& subset, const std::vector<LetterPtr>& exclusionList);

 private:
  void Remove(const std::vector<LetterPtr>& taken);

  std::vector<LetterPtr> letters;
};
