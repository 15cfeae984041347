#include "engine/ui/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, IsValidUtf8RefusesEveryMalformedForm) {
  const std::string ascii(20, 'a');  // long enough for the eight-byte stride
  struct Case {
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {ascii, true},
      {"Zo\xC3\xAB \xE6\x99\xB4 \xF0\x9F\x98\x80", true},
      {"\xEF\xBF\xBD", true},      // U+FFFD itself
      {"\xF4\x8F\xBF\xBF", true},  // U+10FFFF
      {"\xC3(", false},
      {"\xC0\xAF", false},          // overlong
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // surrogate
      {"\xF4\x90\x80\x80", false},  // past U+10FFFF
      {"\xFF", false},
      {"\x80", false},
      {ascii + "\xE6\x99", false},  // truncated at the end
      {ascii.substr(0, 8) + "\xC3\xAB" + ascii + "\x80" + ascii, false},
      {ascii.substr(0, 7) + "\xC3\xAB" + ascii, true},  // a sequence across a stride boundary
  };
  for (const Case& c : cases) EXPECT_EQ(engine::IsValidUtf8(c.text), c.valid) << testing::PrintToString(c.text);
}

}  // namespace
