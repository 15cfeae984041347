/*
 * Decodes, checks and writes UTF-8. DecodeUtf8At holds the rules for a well-formed sequence;
 * DecodeUtf8 and IsValidUtf8 walk a text with it, one replacing what it refuses, the other
 * stopping there. Utf8Length and Utf8Prefix count on DecodeUtf8's list, so a malformed byte counts
 * as one code point.
 */
#include "engine/ui/utf8.h"

#include <cstdint>
#include <cstring>

namespace engine {

std::size_t DecodeUtf8At(std::string_view text, std::size_t i, char32_t* out) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    *out = b0;
    return 1;
  }
  std::size_t len = 0;
  char32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    // The lead byte keeps its low four bits and each later byte adds six: E2 82 AC goes 0x2, 0x82,
    // 0x20AC.
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  if (i + len > text.size()) return 0;
  for (std::size_t k = 1; k < len; ++k) {
    unsigned char b = byte(i + k);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are malformed.
  static const char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  // kMin is indexed by length: C0 80 decodes to 0, below the 0x80 a two-byte form must reach, so
  // it is refused.
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  *out = cp;
  return len;
}

std::vector<Utf8CodePoint> DecodeUtf8(std::string_view text) {
  std::vector<Utf8CodePoint> out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t cp = 0;
    std::size_t len = DecodeUtf8At(text, i, &cp);
    if (len == 0) {
      out.push_back({U'\uFFFD', i});
      // Only one byte is skipped, so C3 41 yields U+FFFD and then a plain 'A'.
      ++i;
    } else {
      out.push_back({cp, i});
      i += len;
    }
  }
  return out;
}

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    // Runs of plain ASCII, the bulk of the game's texts, eight bytes at a time.
    if (text.size() - i >= 8) {
      std::uint64_t chunk = 0;
      std::memcpy(&chunk, text.data() + i, 8);
      // The mask tests the top bit of all eight bytes at once, so byte order does not matter.
      if ((chunk & 0x8080808080808080ULL) == 0) {
        i += 8;
        continue;
      }
    }
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t cp = 0;
    const std::size_t len = DecodeUtf8At(text, i, &cp);
    if (len == 0) return false;
    i += len;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
  // Surrogates and values past U+10FFFF have no UTF-8 form.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::size_t Utf8Length(std::string_view text) { return DecodeUtf8(text).size(); }

std::string Utf8Prefix(std::string_view text, std::size_t count) {
  auto cps = DecodeUtf8(text);
  if (count >= cps.size()) return std::string(text);
  // The cut falls where the first dropped code point starts: in "a€b" they start at 0, 1 and 4, so
  // a count of 2 keeps four bytes.
  return std::string(text.substr(0, cps[count].byteIndex));
}

}  // namespace engine
