/*
 * Turns a format text with numbered placeholders into finished text in two ways. StringFormat is
 * the lenient one: it copies whatever it cannot fill. CompositeFormat is the strict one: it walks
 * the format once, parses each placeholder, has FormatOne write the argument, then pads the piece
 * and appends it. The first problem ends the walk with an error and an empty text. Nothing
 * inserted is scanned again, so braces inside an argument stay as they are.
 */
#include "core/string_format.h"

#include <cstdio>

std::string StringFormat(std::string_view format, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(format.size() + 16);
  for (std::size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
      out += '{';
      ++i;
      continue;
    }
    if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
      out += '}';
      ++i;
      continue;
    }
    if (c == '{') {
      std::size_t j = i + 1;
      std::size_t index = 0;
      bool digits = false;
      // At most five digits are read, so the index stays under 100000 and cannot overflow. A
      // longer run fails the closing brace test below and is kept as text.
      while (j < format.size() && format[j] >= '0' && format[j] <= '9' && j - i < 6) {
        index = index * 10 + static_cast<std::size_t>(format[j] - '0');
        digits = true;
        ++j;
      }
      // When this test fails, only the opening brace is copied and the scan goes on behind it, so
      // "{9}" with two arguments comes out as "{9}".
      if (digits && j < format.size() && format[j] == '}' && index < args.size()) {
        out += args[index];
        i = j;
        continue;
      }
    }
    out += c;
  }
  return out;
}

// ---- composite formatting ---------------------------------------------------------------------------

namespace {

constexpr const char* kBadFormat = "Input string was not in a correct format.";
constexpr const char* kBadIndex =
    "Index (zero based) must be greater than or equal to zero and less than the size of the argument list.";
constexpr const char* kBadSpecifier = "Format specifier was invalid.";
// Wider than any label can show; a format asking for more is damaged (or out to fill memory).
constexpr int kMaxAlignment = 256;

// Inserts the culture's group separator into a run of integer digits.
std::string Grouped(const std::string& digits, const std::string& separator) {
  std::string out;
  const std::size_t n = digits.size();
  for (std::size_t i = 0; i < n; ++i) {
    out += digits[i];
    // Counts the digits still to come, so groups form from the right: in "1234567" a separator
    // follows the 1 (six left) and the 4 (three left).
    const std::size_t left = n - 1 - i;
    if (left > 0 && left % 3 == 0) out += separator;
  }
  return out;
}

// Fixed-point text of `value` with `decimals` places, grouped or not, in the culture.
std::string FixedText(double value, int decimals, bool grouped, const NumberCulture& culture) {
  // The largest double has 309 integer digits. With the point and the 99 decimals that FormatOne
  // allows at most, that still fits.
  char buf[512];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value < 0 ? -value : value);
  std::string text = buf;
  std::string whole = text, fraction;
  if (auto dot = text.find('.'); dot != std::string::npos) {
    whole = text.substr(0, dot);
    fraction = text.substr(dot + 1);
  }
  // A value that rounds to zero shows no minus sign.
  bool negative = value < 0 && text.find_first_not_of("0.") != std::string::npos;
  // The digits were printed without a sign, so Grouped sees digits only. With two decimals -0.004
  // gives "0.00", and -1234.5 grouped gives "-1,234.50" in the default culture.
  std::string out = negative ? "-" : "";
  out += grouped ? Grouped(whole, culture.groupSeparator) : whole;
  if (!fraction.empty()) out += culture.decimalSeparator + fraction;
  return out;
}

std::string PlainReal(const FormatArg& arg, const NumberCulture& culture) {
  // A Single is held as a double; narrowing it back restores the exact float before its text is
  // made.
  std::string text = arg.kind() == FormatArg::Kind::Single ? GameUtils::ToText(static_cast<float>(arg.real()))
                                                           : GameUtils::ToText(arg.real());
  if (auto dot = text.find('.'); dot != std::string::npos) text.replace(dot, 1, culture.decimalSeparator);
  return text;
}

bool FormatOne(const FormatArg& arg, std::string_view spec, const NumberCulture& culture, std::string* out,
               std::string* error) {
  using Kind = FormatArg::Kind;
  // Text and bool return before the specifier is looked at, so even an invalid one is no error for
  // them.
  if (arg.kind() == Kind::Text) {
    *out = arg.text();
    return true;
  }
  if (arg.kind() == Kind::Bool) {
    *out = arg.integer() ? "True" : "False";
    return true;
  }
  const bool isInteger = arg.kind() == Kind::Integer;
  if (spec.empty()) {
    *out = isInteger ? std::to_string(arg.integer()) : PlainReal(arg, culture);
    return true;
  }
  // Clearing this bit folds lower case to upper, so "n2" works like "N2".
  const char letter = static_cast<char>(spec[0] & ~0x20);
  int precision = -1;
  if (spec.size() > 1) {
    // A letter and two digits at most: precision stays within 0 to 99, which FixedText's buffer
    // relies on.
    if (spec.size() > 3) {
      *error = kBadSpecifier;
      return false;
    }
    precision = 0;
    for (char c : spec.substr(1)) {
      if (c < '0' || c > '9') {
        *error = kBadSpecifier;
        return false;
      }
      precision = precision * 10 + (c - '0');
    }
  }
  const double value = isInteger ? static_cast<double>(arg.integer()) : arg.real();
  switch (letter) {
    case 'D': {
      // Leaving the switch here ends in the invalid specifier error at the bottom.
      if (!isInteger) break;
      const long long v = arg.integer();
      // Negating as unsigned keeps the lowest long long from overflowing.
      std::string digits =
          std::to_string(v < 0 ? -static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v));
      // The sign is not counted in the precision: -5 as "D3" becomes "-005".
      if (precision > static_cast<int>(digits.size())) digits.insert(0, precision - digits.size(), '0');
      *out = (v < 0 ? "-" : "") + digits;
      return true;
    }
    case 'X': {
      if (!isInteger) break;
      char buf[32];
      // The letter's case picks the case of the digits: 255 as "x4" gives "00ff".
      std::snprintf(buf, sizeof buf, (spec[0] == 'x') ? "%llx" : "%llX",
                    static_cast<unsigned long long>(arg.integer()));
      std::string digits = buf;
      if (precision > static_cast<int>(digits.size())) digits.insert(0, precision - digits.size(), '0');
      *out = digits;
      return true;
    }
    case 'F': *out = FixedText(value, precision < 0 ? 2 : precision, false, culture); return true;
    case 'N': *out = FixedText(value, precision < 0 ? 2 : precision, true, culture); return true;
    default: break;
  }
  *error = kBadSpecifier;
  return false;
}

}  // namespace

CompositeFormatResult CompositeFormat(std::string_view format, const std::vector<FormatArg>& args,
                                      const NumberCulture& culture) {
  CompositeFormatResult result;
  // Clears the text as well, so a caller never gets a half-filled one.
  auto fail = [&result](const char* message) {
    result.ok = false;
    result.error = message;
    result.text.clear();
    return result;
  };
  std::string& out = result.text;
  const std::size_t n = format.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = format[i];
    if (c == '}') {
      if (i + 1 < n && format[i + 1] == '}') {
        out += '}';
        i += 2;
        continue;
      }
      return fail(kBadFormat);
    }
    if (c != '{') {
      out += c;
      ++i;
      continue;
    }
    if (i + 1 < n && format[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    // {index[,alignment][:format]}
    std::size_t j = i + 1;
    if (j >= n || format[j] < '0' || format[j] > '9') return fail(kBadFormat);
    std::size_t index = 0;
    while (j < n && format[j] >= '0' && format[j] <= '9') {
      index = index * 10 + static_cast<std::size_t>(format[j] - '0');
      // Checked after each digit, so the index cannot overflow however long the run is.
      if (index > 1000000) return fail(kBadFormat);
      ++j;
    }
    while (j < n && format[j] == ' ') ++j;
    int alignment = 0;
    if (j < n && format[j] == ',') {
      ++j;
      while (j < n && format[j] == ' ') ++j;
      bool left = false;
      if (j < n && format[j] == '-') {
        left = true;
        ++j;
      }
      if (j >= n || format[j] < '0' || format[j] > '9') return fail(kBadFormat);
      while (j < n && format[j] >= '0' && format[j] <= '9') {
        alignment = alignment * 10 + (format[j] - '0');
        // Also checked per digit: the value never gets past 2569 before this returns.
        if (alignment > kMaxAlignment) return fail(kBadFormat);
        ++j;
      }
      if (left) alignment = -alignment;
      while (j < n && format[j] == ' ') ++j;
    }
    std::string_view spec;
    if (j < n && format[j] == ':') {
      const std::size_t start = ++j;
      while (j < n && format[j] != '}' && format[j] != '{') ++j;
      // The specifier ends at either brace. An opening one then fails the next test, and "{0:}"
      // gives an empty specifier, which means plain text.
      spec = format.substr(start, j - start);
    }
    if (j >= n || format[j] != '}') return fail(kBadFormat);
    // Tested only once the placeholder has parsed, so a malformed one reports the format error
    // first.
    if (index >= args.size()) return fail(kBadIndex);
    std::string piece, error;
    if (!FormatOne(args[index], spec, culture, &piece, &error)) {
      result.ok = false;
      result.error = error;
      result.text.clear();
      return result;
    }
    const std::size_t width = static_cast<std::size_t>(alignment < 0 ? -alignment : alignment);
    // Pads but never cuts: "42" becomes "   42" at alignment 5 and "42   " at -5.
    if (piece.size() < width) {
      if (alignment > 0) {
        piece.insert(0, width - piece.size(), ' ');
      } else {
        piece.append(width - piece.size(), ' ');
      }
    }
    out += piece;
    i = j + 1;
  }
  return result;
}
