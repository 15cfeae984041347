/*
 * Checks the rich text parser, which gives one entry per source character and marks those that
 * belong to a tag. Plain joins the unmarked entries into what a reader would see, so the table can
 * compare whole strings. The other tests look at single entries and at colour values on their own.
 */
#include "engine/ui/rich_text.h"

#include <gtest/gtest.h>

#include <string>

namespace engine {
namespace {

std::string Plain(const std::vector<RichChar>& chars) {
  std::string out;
  for (const auto& c : chars) {
    if (!c.tag) out += static_cast<char>(c.code);
  }
  return out;
}

TEST(RichText, ReadsWhatItKnowsAndLeavesTheRestAsText) {
  struct Case {
    const char* source;
    const char* shown;
  };
  // A tag is taken only with a known name, a valid value and a matching close. In the last row the
  // pairs cross: the bold tags go and the colour tags stay as text.
  const Case cases[] = {
      {"a<color=#FF0000>b</color>c", "abc"},
      {"<color=red>x</color>", "x"},
      {"<b>bold</b> <i>it</i>", "bold it"},
      {"<size=30>big</size>", "big"},
      {"<color=#FF0000>never closed", "<color=#FF0000>never closed"},
      {"stray </color> end", "stray </color> end"},
      {"<colour=red>x</colour>", "<colour=red>x</colour>"},
      {"<color=#GG0000>x</color>", "<color=#GG0000>x</color>"},
      {"1 < 2 > 0", "1 < 2 > 0"},
      {"<b><color=blue>x</b></color>", "<color=blue>x</color>"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Plain(ParseRichText(c.source, true)), c.shown) << c.source;
  }
  EXPECT_EQ(Plain(ParseRichText("a<b>b</b>", false)), "a<b>b</b>");
}

TEST(RichText, InnermostColourWinsAndIndicesFollowTheSource) {
  auto chars = ParseRichText("<color=#00FF00>a<color=#0000FF80>b</color>c</color>", true);
  ASSERT_EQ(chars.size(), std::string("<color=#00FF00>a<color=#0000FF80>b</color>c</color>").size());
  // The first tag fills indices 0 to 14 and the second 16 to 32, which puts a, b and c at 15, 33
  // and 42.
  const RichChar& a = chars[15];
  const RichChar& b = chars[33];
  const RichChar& c = chars[42];
  EXPECT_EQ(a.code, U'a');
  EXPECT_EQ(*a.color, Color(0, 1, 0, 1));
  EXPECT_EQ(b.code, U'b');
  EXPECT_NEAR(b.color->a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(b.color->b, 1.0f);
  EXPECT_EQ(c.code, U'c');
  EXPECT_EQ(*c.color, Color(0, 1, 0, 1));
  EXPECT_TRUE(chars[0].tag);
  EXPECT_FALSE(chars[0].color.has_value());
}

TEST(RichText, ParsesColourValues) {
  EXPECT_EQ(*ParseColorValue("#fff"), Color(1, 1, 1, 1));
  // The short form doubles each digit, so 8 reads as 0x88.
  EXPECT_EQ(*ParseColorValue("#f80"), Color(1, 0x88 / 255.0f, 0, 1));
  EXPECT_EQ(*ParseColorValue("#00000000"), Color(0, 0, 0, 0));
  EXPECT_EQ(*ParseColorValue("White"), Color(1, 1, 1, 1));
  EXPECT_FALSE(ParseColorValue("#12345").has_value());
  EXPECT_FALSE(ParseColorValue("").has_value());
}

}  // namespace
}  // namespace engine
