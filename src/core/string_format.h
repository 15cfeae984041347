#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/game_utils.h"

// Fills "{0}", "{1}", ... with the arguments' text forms; "{{" and "}}" are literal braces. A
// placeholder without an argument (or malformed) is kept as written, never an error: formats come
// from translated texts too.
std::string StringFormat(std::string_view format, const std::vector<std::string>& args);

template <class... Args>
std::string StringFormatArgs(std::string_view format, const Args&... args) {
  return StringFormat(format, std::vector<std::string>{GameUtils::ToText(args)...});
}

// ---- composite formatting (translated texts) ----------------------------------------------------

// How numbers are written in one culture: the decimal and the group separators.
struct NumberCulture {
  std::string name = "en";
  std::string decimalSeparator = ".";
  std::string groupSeparator = ",";
};

// One argument of a composite format. Numbers keep their value, so "{0:N2}" can format them; a
// text or a bool ignores any format string.
class FormatArg {
 public:
  enum class Kind { Integer, Single, Double, Text, Bool };

  FormatArg(int value) : kind_(Kind::Integer), integer_(value) {}                 // NOLINT
  FormatArg(long value) : kind_(Kind::Integer), integer_(value) {}                // NOLINT
  FormatArg(long long value) : kind_(Kind::Integer), integer_(value) {}           // NOLINT
  FormatArg(float value) : kind_(Kind::Single), real_(value) {}                   // NOLINT
  FormatArg(double value) : kind_(Kind::Double), real_(value) {}                  // NOLINT
  FormatArg(bool value) : kind_(Kind::Bool), integer_(value ? 1 : 0) {}           // NOLINT
  FormatArg(std::string value) : kind_(Kind::Text), text_(std::move(value)) {}    // NOLINT
  FormatArg(const char* value) : kind_(Kind::Text), text_(value ? value : "") {}  // NOLINT

  Kind kind() const { return kind_; }
  long long integer() const { return integer_; }
  double real() const { return real_; }
  const std::string& text() const { return text_; }

 private:
  Kind kind_;
  long long integer_ = 0;
  double real_ = 0.0;
  std::string text_;
};

// The result of a composite format: the text, or why the format does not fit its arguments.
struct CompositeFormatResult {
  bool ok = true;
  std::string text;
  std::string error;
};

// Composite formatting as translated texts expect it: "{index[,alignment][:format]}" with "{{" and
// "}}" for literal braces. Numbers take the standard formats D (integers only), F, N (group
// separators) and X (integers only), each with an optional precision ("N2", "F0", "D3"); with no
// format they are written plainly. An alignment is at most 256 wide. A malformed placeholder, a lone brace, an unknown
// format or an index outside the arguments fails (ok = false) with the error text, never reads past the list.
CompositeFormatResult CompositeFormat(std::string_view format, const std::vector<FormatArg>& args,
                                      const NumberCulture& culture = NumberCulture());
