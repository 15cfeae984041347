// The composite formatter over translated texts: any format, against arguments of every kind at
// the edges of their range, in two cultures. An alignment is bounded, so a format can only grow
// the text by a bounded amount per placeholder.
#include <climits>
#include <limits>

#include "core/string_format.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qmfuzz::Quiet();
  static const std::vector<FormatArg> args = {42,
                                              -7,
                                              LLONG_MIN,
                                              LLONG_MAX,
                                              1234567.891,
                                              -0.0,
                                              std::numeric_limits<double>::infinity(),
                                              std::numeric_limits<double>::quiet_NaN(),
                                              1e308,
                                              3.5f,
                                              true,
                                              "text",
                                              std::string("caf\xC3\xA9"),
                                              ""};
  static const NumberCulture german{"de", ",", "."};
  const std::string_view format = qmfuzz::Text(data, size);
  for (const NumberCulture& culture : {NumberCulture(), german}) {
    CompositeFormatResult result = CompositeFormat(format, args, culture);
    if (result.ok && !result.error.empty()) qmfuzz::Fail("ok with an error");
  }
  (void)StringFormat(format, {"a", "b", "c"});
  return 0;
}
