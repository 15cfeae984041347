#pragma once

#include <memory>
#include <string>
#include <string_view>

// One letter tile of the Stack desk. Tiles are compared by identity, never by letter: the screen
// maps each tile object to its view, so a tile keeps its view through falls and reshuffles.
// Tiles are shared: the desk (or an answer's own row) holds them, and a tile taken off the desk
// stays alive for whoever still holds it (a flying view), but the desk no longer finds it.
class LetterBlock {
 public:
  explicit LetterBlock(char16_t c) : Char(c) {}

  static std::shared_ptr<LetterBlock> CreateFromChar(char16_t c);

  // The letter as one character of text: a to z upper-cased, every other character unchanged.
  std::string ToString() const;
  // Same letter on an existing tile.
  bool EqualTo(const LetterBlock* other) const { return other != nullptr && other->Char == Char; }

  // The letter exactly as in the answer text (one UTF-16 unit).
  char16_t Char;
};

using LetterBlockPtr = std::shared_ptr<LetterBlock>;

// Puzzle texts are UTF-8 in the program and their letters are UTF-16 units on the desk (a tile
// per unit, as the level content counts letters).
std::u16string ToLetterUnits(std::string_view utf8);
std::string FromLetterUnits(std::u16string_view units);
void AppendLetterUnit(std::string& utf8, char16_t unit);
