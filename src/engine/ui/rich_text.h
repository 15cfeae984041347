#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/math.h"

namespace engine {

// One character of a text after its markup has been read. Tag characters stay in the list (marked
// `tag`) so that character i of the result is code point i of the source: they take no width and
// draw nothing.
struct RichChar {
  char32_t code = 0;
  std::size_t byteIndex = 0;
  bool tag = false;
  std::optional<Color> color;  // from the innermost <color> around it
  int sizeOverride = 0;        // the N of the innermost <size=N>, 0 without one
  bool bold = false;
  bool italic = false;
};

// Reads the markup a text supports: <color=#RRGGBB>, <color=#RRGGBBAA>, <color=name>, <b>, <i> and
// <size=N>, each closed by its end tag. A tag that is malformed, unknown or never closed is plain text,
// as is an end tag with no open tag; so the markup can never swallow a player's text.
// With `richText` false every character is plain.
std::vector<RichChar> ParseRichText(std::string_view utf8, bool richText);

// "#RGB", "#RRGGBB", "#RRGGBBAA" or a colour name (red, green, blue, white, black, yellow, cyan,
// magenta, grey/gray, orange, purple, brown, lime, ...).
std::optional<Color> ParseColorValue(std::string_view value);

}  // namespace engine
