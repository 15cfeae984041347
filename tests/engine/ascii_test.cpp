/*
 * Pins the ASCII-only string helpers, with inputs at the edges of what counts as a letter or a
 * blank.
 */
#include "engine/ascii.h"

#include <gtest/gtest.h>

namespace {

TEST(Ascii, CaseAndBlanksTouchOnlyAscii) {
  EXPECT_EQ(engine::AsciiLower("Content-Type: ÄÖ"), "content-type: ÄÖ");
  EXPECT_EQ(engine::AsciiUpper("crush z{"), "CRUSH Z{");
  EXPECT_EQ(engine::AsciiTrim(" \t\r\n word \f\v"), "word");
  EXPECT_EQ(engine::AsciiTrim("   "), "");
  EXPECT_TRUE(engine::AsciiEqualsIgnoreCase("CharSet", "charset"));
  EXPECT_FALSE(engine::AsciiEqualsIgnoreCase("charset", "charsets"));
  // These two differ by 0x20, just as 'A' and 'a' do, so a comparison that merely masks that bit
  // would fail here.
  EXPECT_FALSE(engine::AsciiEqualsIgnoreCase("[", "{"));
}

}  // namespace
