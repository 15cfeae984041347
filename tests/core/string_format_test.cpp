/*
 * Pins the composite formatter with two tables: formats that must give an exact text, and formats
 * that must be refused with an error message. The results depend on the arguments and on a culture
 * passed with them. A last test holds the separate, lenient formatter to its own behaviour.
 */
#include "core/string_format.h"

#include <gtest/gtest.h>

namespace {

TEST(CompositeFormat, FormatsPlaceholdersLikeTranslatedTextsExpect) {
  const NumberCulture en;
  // After the name come the decimal and the group separator, so 1234567.891 under N2 reads
  // 1.234.567,89 here and 1,234,567.89 with the default culture.
  const NumberCulture de{"de", ",", "."};
  struct Case {
    std::string format;
    std::vector<FormatArg> args;
    std::string expected;
    NumberCulture culture;
  };
  // D3 pads the digits and not the sign, so -7 gives -007. A negative alignment pads on the right.
  // Under N2, -0.001 rounds to zero and loses its sign.
  const std::vector<Case> cases = {
      {"{0} coins", {12}, "12 coins", en},
      {"{1}-{0}-{1}", {"a", "b"}, "b-a-b", en},
      {"{0:N2}", {20.5f}, "20.50", en},
      {"{0:N2}", {1234567.891}, "1,234,567.89", en},
      {"{0:N2}", {1234567.891}, "1.234.567,89", de},
      {"{0:N0}", {1500}, "1,500", en},
      {"{0:N0}", {-1500}, "-1,500", en},
      {"{0:N0}", {999}, "999", en},
      {"{0:F0}", {2.6}, "3", en},
      {"{0:F2}", {3}, "3.00", en},
      {"{0:d2}:{1:d2}", {5, 7}, "05:07", en},
      {"{0:D3}", {-7}, "-007", en},
      {"{0:X}", {255}, "FF", en},
      {"{0}", {1.5f}, "1.5", en},
      {"{0}", {1.5}, "1,5", de},
      {"{0}", {true}, "True", en},
      {"{0:N2}", {"text"}, "text", en},
      {"{{0}} is {0}", {1}, "{0} is 1", en},
      {"}}{{", {}, "}{", en},
      {"[{0,4}][{0,-4}]", {7}, "[   7][7   ]", en},
      {"{0,256}", {7}, std::string(255, ' ') + "7", en},
      {"{0:N2}", {-0.001}, "0.00", en},
      {"plain", {}, "plain", en},
  };
  for (const Case& c : cases) {
    CompositeFormatResult r = CompositeFormat(c.format, c.args, c.culture);
    EXPECT_TRUE(r.ok) << c.format << ": " << r.error;
    EXPECT_EQ(r.text, c.expected) << c.format;
  }
}

TEST(CompositeFormat, FailsWithoutReadingPastTheArguments) {
  // Width 256 passes in the table above and 257 fails here, which fixes the limit exactly.
  const std::vector<std::pair<std::string, std::vector<FormatArg>>> cases = {
      {"{1}", {5}},       // index outside the list
      {"{0}", {}},        // no arguments at all
      {"{", {5}},         // unclosed
      {"a } b", {5}},     // lone closing brace
      {"{x}", {5}},       // not an index
      {"{0:Q}", {5}},     // unknown format
      {"{0:D2}", {1.5}},  // D takes integers only
      {"{0,}", {5}},      // alignment without digits
      {"{-1}", {5}},
      {"{0,257}", {5}},  // wider than any label: refused rather than filling memory
      {"{0,-1000000}", {5}},
  };
  for (const auto& [format, args] : cases) {
    CompositeFormatResult r = CompositeFormat(format, args);
    EXPECT_FALSE(r.ok) << format;
    EXPECT_FALSE(r.error.empty()) << format;
  }
  EXPECT_NE(CompositeFormat("{1}", {5}).error.find("Index"), std::string::npos);
}

// With one argument, {1} stays in the text as it is, where CompositeFormat would fail.
TEST(CompositeFormat, LeavesTheLenientLogFormatterAlone) { EXPECT_EQ(StringFormat("{1} and {0}", {"a"}), "{1} and a"); }

}  // namespace
