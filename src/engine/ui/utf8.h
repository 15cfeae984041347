#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One decoded code point and the byte offset where it starts in its UTF-8 source.
struct Utf8CodePoint {
  char32_t code = 0;
  std::size_t byteIndex = 0;
};

// The length of the well-formed sequence at text[i] (i < size), with its code point in *out; 0 for
// a malformed, overlong, surrogate or truncated one.
std::size_t DecodeUtf8At(std::string_view text, std::size_t i, char32_t* out);
// Decodes UTF-8; a malformed or truncated sequence yields U+FFFD for its first byte and decoding
// goes on with the next byte, so hostile text never stops a layout.
std::vector<Utf8CodePoint> DecodeUtf8(std::string_view text);
// Whether every sequence is well-formed: no overlong form, surrogate, value past U+10FFFF or
// truncated sequence.
bool IsValidUtf8(std::string_view text);
// A surrogate or a value past U+10FFFF is written as U+FFFD.
void AppendUtf8(std::string& out, char32_t code);
// Number of code points (what a player counts as characters).
std::size_t Utf8Length(std::string_view text);
// The first `count` code points of text.
std::string Utf8Prefix(std::string_view text, std::size_t count);

}  // namespace engine
