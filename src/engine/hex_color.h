#pragma once

#include <optional>
#include <string_view>

#include "engine/ascii.h"
#include "engine/math.h"

namespace engine {

// "#RRGGBB" or "#RRGGBBAA", the colour rule of our style sheets, sprite specs and text tags; nothing
// for anything else.
constexpr std::optional<Color> ParseHexColor(std::string_view text) {
  if ((text.size() != 7 && text.size() != 9) || text[0] != '#') return std::nullopt;
  unsigned int value = 0;
  for (char c : text.substr(1)) {
    int digit = AsciiHexDigit(c);
    if (digit < 0) return std::nullopt;
    value = (value << 4) | static_cast<unsigned int>(digit);
  }
  return Color::FromHex(value, text.size() == 9);
}

}  // namespace engine
