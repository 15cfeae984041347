/*
 * Converts puzzle text between UTF-8 and UTF-16 units, and creates tiles that hold one unit each.
 * A character above U+FFFF takes two units, so it survives a round trip only while its two halves
 * stay next to each other.
 */
#include "data/letter_block.h"

#include "engine/ui/utf8.h"

namespace {

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

}  // namespace

std::shared_ptr<LetterBlock> LetterBlock::CreateFromChar(char16_t c) { return std::make_shared<LetterBlock>(c); }

std::string LetterBlock::ToString() const {
  char16_t c = Char;
  if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  std::string out;
  AppendLetterUnit(out, c);
  return out;
}

void AppendLetterUnit(std::string& utf8, char16_t unit) {
  // A lone surrogate cannot be written as UTF-8 on its own.
  engine::AppendUtf8(utf8, IsHighSurrogate(unit) || IsLowSurrogate(unit) ? U'\uFFFD' : unit);
}

std::u16string ToLetterUnits(std::string_view utf8) {
  std::u16string out;
  // The byte count is enough room: no UTF-8 sequence yields more units than it has bytes.
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t cp = 0;
    const size_t len = engine::DecodeUtf8At(utf8, i, &cp);
    // A broken sequence is one replacement letter per byte, as the engine's text reads it.
    if (len == 0) cp = U'\uFFFD';
    i += len == 0 ? 1 : len;
    if (cp >= 0x10000) {
      // U+1F600 leaves 0xF600 here: the upper bits, 0x3D, give 0xD83D and the lower ten, 0x200,
      // give 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string FromLetterUnits(std::u16string_view units) {
  std::string out;
  out.reserve(units.size());
  for (size_t i = 0; i < units.size(); ++i) {
    char16_t u = units[i];
    // A high half at the very end, or without a low half after it, falls to the other branch and
    // becomes U+FFFD.
    if (IsHighSurrogate(u) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      char32_t cp = 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      engine::AppendUtf8(out, cp);
      ++i;
    } else {
      AppendLetterUnit(out, u);
    }
  }
  return out;
}
