/*
 * Checks hex colours from a table: a hash sign, then six or eight digits in either case, with
 * alpha 1 when left out. Anything else gives no value.
 */
#include "engine/hex_color.h"

#include <gtest/gtest.h>

namespace {

using engine::Color;

TEST(ParseHexColor, TakesSixOrEightDigitsAndNothingElse) {
  struct Case {
    const char* text;
    std::optional<Color> want;
  };
  // Each pair of digits is divided by 255: 80 in hex is 128, and 40 is 64.
  const Case cases[] = {
      {"#FF8000", Color(1.0f, 128 / 255.0f, 0.0f, 1.0f)},
      {"#ff800040", Color(1.0f, 128 / 255.0f, 0.0f, 64 / 255.0f)},
      {"#00000000", Color(0, 0, 0, 0)},
      {"#fff", std::nullopt},
      {"FF8000", std::nullopt},
      {"xFF8000", std::nullopt},
      {"#FF80G0", std::nullopt},
      {"#FF80000", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::ParseHexColor(c.text), c.want) << c.text;
}

}  // namespace
