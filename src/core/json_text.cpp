#include "core/json_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/ui/utf8.h"

std::optional<Nivra::Json> JsonText::Parse(std::string_view text, std::string* error, int maxDepth) {
  bool tooDeep = false;
  auto limit = [&](int depth, Nivra::Json::parse_event_t event, Nivra::Json&) {
    if ((event == Nivra::Json::parse_event_t::object_start || event == Nivra::Json::parse_event_t::array_start) &&
        depth >= maxDepth) {
      tooDeep = true;  // dropping the value here keeps the deep part from ever being built
      return false;
    }
    return true;
  };
  Nivra::Json tree;
  try {
    tree = Nivra::Json::parse(text, limit, /*allow_exceptions=*/true, /*ignore_comments=*/true);
  } catch (const Nivra::Json::exception& e) {
    if (error) *error = e.what();
    return std::nullopt;
  }
  if (tooDeep) {
    if (error) *error = "nesting deeper than " + std::to_string(maxDepth);
    return std::nullopt;
  }
  return tree;
}

std::optional<std::int64_t> JsonText::WholeNumber(const Nivra::Json* node, std::int64_t min, std::int64_t max) {
  if (!node || !node->is_number()) return std::nullopt;
  std::int64_t value = 0;
  if (node->is_number_unsigned()) {
    const std::uint64_t v = node->get<std::uint64_t>();
    if (max < 0 || v > static_cast<std::uint64_t>(max)) return std::nullopt;
    value = static_cast<std::int64_t>(v);
  } else if (node->is_number_integer()) {
    value = node->get<std::int64_t>();
  } else {
    const double d = node->get<double>();
    // 2^63 as a double: at or beyond it no 64-bit integer holds the value.
    if (!std::isfinite(d) || d != std::trunc(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) {
      return std::nullopt;
    }
    value = static_cast<std::int64_t>(d);
  }
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::string JsonText::Dump(const Nivra::Json& json) {
  std::string out;
  DumpTo(json, out);
  return out;
}

namespace {

// The bytes a string's text escapes: below 0x20, the quote and the backslash.
constexpr std::array<bool, 256> kEscaped = [] {
  std::array<bool, 256> escaped{};
  for (int b = 0; b < 0x20; ++b) escaped[b] = true;
  escaped['"'] = true;
  escaped['\\'] = true;
  return escaped;
}();

// The library's own writer, for what the fast one hands over (text that is not UTF-8, binary
// values): its replacement rules are part of the saved files' format.
void DumpWithLibrary(const Nivra::Json& json, std::string& out) {
  nlohmann::detail::serializer<Nivra::Json> writer(nlohmann::detail::output_adapter<char, std::string>(out), ' ',
                                                   Nivra::Json::error_handler_t::replace);
  writer.dump(json, false, false, 0);
}

// Writes through a pointer into the caller's string, grown ahead of each token, and cut to what
// was written at the end; a string's append per token was as dear as the tree walk.
class TextWriter {
 public:
  explicit TextWriter(std::string& out) : out_(out), at_(out.size()) {
    out_.resize(std::max(out_.capacity(), at_ + 256));
  }
  ~TextWriter() { out_.resize(at_); }

  // Room for n more bytes; the pointer it returns is good until the next call.
  char* Room(std::size_t n) {
    if (out_.size() - at_ < n) out_.resize(std::max(out_.size() * 2, at_ + n));
    return out_.data() + at_;
  }
  void Wrote(std::size_t n) { at_ += n; }
  void Put(char c) {
    *Room(1) = c;
    ++at_;
  }
  void Put(std::string_view text) {
    std::memcpy(Room(text.size()), text.data(), text.size());
    at_ += text.size();
  }
  // For a value the library writes: the string as it stands, then back to writing.
  template <typename Write>
  void Hand(Write&& write) {
    out_.resize(at_);
    write(out_);
    at_ = out_.size();
    out_.resize(std::max(out_.capacity(), at_ + 256));
  }

 private:
  std::string& out_;
  std::size_t at_;
};

// Whether any of the eight bytes is one a string's text escapes or is not ASCII (the classic
// "has a byte below n" tests, exact for the word as a whole).
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
inline bool AnySpecial(std::uint64_t w) {
  const std::uint64_t quote = w ^ (kOnes * '"');
  const std::uint64_t slash = w ^ (kOnes * '\\');
  return (((w - kOnes * 0x20) & ~w) | ((quote - kOnes) & ~quote) | ((slash - kOnes) & ~slash) | w) & kHighs;
}

template <typename Word>
Word Load(const unsigned char* at) {
  Word w;
  std::memcpy(&w, at, sizeof w);
  return w;
}

// Most texts are short keys and values of plain ASCII: eight bytes are looked at a time, and the
// end by loads that overlap what was looked at (a short copy into a padded word stalled the load).
bool IsPlainAscii(const unsigned char* bytes, std::size_t size) {
  if (size >= 8) {
    for (std::size_t i = 0; i + 8 <= size; i += 8) {
      if (AnySpecial(Load<std::uint64_t>(bytes + i))) return false;
    }
    return !AnySpecial(Load<std::uint64_t>(bytes + size - 8));
  }
  if (size >= 4) {
    const auto w = Load<std::uint32_t>(bytes) | std::uint64_t{Load<std::uint32_t>(bytes + size - 4)} << 32;
    return !AnySpecial(w);
  }
  std::uint64_t w = kOnes * 'a';
  for (std::size_t i = 0; i < size; ++i) w = (w << 8) | bytes[i];
  return !AnySpecial(w);
}

// A short text copied by a few loads and stores that may overlap, not a call.
void CopyText(char* to, const unsigned char* from, std::size_t size) {
  if (size >= 8 && size <= 16) {
    const auto head = Load<std::uint64_t>(from);
    const auto tail = Load<std::uint64_t>(from + size - 8);
    std::memcpy(to, &head, 8);
    std::memcpy(to + size - 8, &tail, 8);
  } else if (size >= 4 && size < 8) {
    const auto head = Load<std::uint32_t>(from);
    const auto tail = Load<std::uint32_t>(from + size - 4);
    std::memcpy(to, &head, 4);
    std::memcpy(to + size - 4, &tail, 4);
  } else if (size < 4) {
    for (std::size_t i = 0; i < size; ++i) to[i] = static_cast<char>(from[i]);
  } else {
    std::memcpy(to, from, size);
  }
}

// `lead` (a separator) goes before the text and `trail` after it, unless they are 0: one room
// asked for all of it.
void WriteString(const std::string& text, TextWriter& out, char lead = 0, char trail = 0) {
  const std::size_t size = text.size();
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  // One look over the whole text first: most texts need no escape and are copied as they are.
  bool escape = false, wide = false;
  if (!IsPlainAscii(bytes, size)) {
    for (std::size_t i = 0; i < size; ++i) {
      escape |= (bytes[i] < 0x20) | (bytes[i] == '"') | (bytes[i] == '\\');
      wide |= bytes[i] >= 0x80;
    }
  }
  // Rare: text that is not UTF-8 goes to the library, which writes U+FFFD where it must.
  if (wide && !engine::IsValidUtf8(text)) {
    if (lead) out.Put(lead);
    out.Hand([&text](std::string& s) { DumpWithLibrary(Nivra::Json(text), s); });
    if (trail) out.Put(trail);
    return;
  }
  // Every byte escaped at its longest (\u00XX), the quotes and the separators.
  char* const first = out.Room(escape ? size * 6 + 4 : size + 4);
  char* p = first;
  if (lead) *p++ = lead;
  *p++ = '"';
  if (!escape) {
    CopyText(p, bytes, size);
    p += size;
  } else {
    for (std::size_t i = 0; i < size; ++i) {
      const auto c = static_cast<char>(bytes[i]);
      if (!kEscaped[bytes[i]]) {
        *p++ = c;
        continue;
      }
      *p++ = '\\';
      switch (c) {
        case '"': *p++ = '"'; break;
        case '\\': *p++ = '\\'; break;
        case '\b': *p++ = 'b'; break;
        case '\t': *p++ = 't'; break;
        case '\n': *p++ = 'n'; break;
        case '\f': *p++ = 'f'; break;
        case '\r': *p++ = 'r'; break;
        default: {
          static constexpr char kHex[] = "0123456789abcdef";
          *p++ = 'u';
          *p++ = '0';
          *p++ = '0';
          *p++ = kHex[bytes[i] >> 4];
          *p++ = kHex[bytes[i] & 0xF];
        }
      }
    }
  }
  *p++ = '"';
  if (trail) *p++ = trail;
  out.Wrote(static_cast<std::size_t>(p - first));
}

template <typename Number>
void WriteInteger(Number value, TextWriter& out, char lead = 0) {
  char* const first = out.Room(25);
  char* p = first;
  if (lead) *p++ = lead;
  // Most numbers a save holds are small counts and flags: one or two digits go without the
  // general conversion (a negative number casts far above 100).
  if (const auto small = static_cast<std::uint64_t>(value); small < 100) {
    if (small >= 10) *p++ = static_cast<char>('0' + small / 10);
    *p++ = static_cast<char>('0' + small % 10);
    out.Wrote(static_cast<std::size_t>(p - first));
    return;
  }
  out.Wrote(static_cast<std::size_t>(std::to_chars(p, p + 24, value).ptr - first));
}

void WriteFloat(double value, TextWriter& out, char lead) {
  if (lead) out.Put(lead);
  if (!std::isfinite(value)) {
    out.Put("null");
    return;
  }
  // A whole number below 10^15 is its digits and ".0" in the library's format; the rest takes its
  // shortest-digits search.
  if (value != 0 && std::abs(value) < 1e15 && value == std::trunc(value)) {
    WriteInteger(static_cast<std::int64_t>(value), out);
    out.Put(".0");
    return;
  }
  char* const first = out.Room(64);
  out.Wrote(static_cast<std::size_t>(nlohmann::detail::to_chars(first, first + 64, value) - first));
}

// `lead` is the separator before the value, 0 for none.
void WriteValue(const Nivra::Json& json, TextWriter& out, char lead = 0) {
  using Type = Nivra::Json::value_t;
  const auto type = json.type();
  const bool scalar = type == Type::string || type == Type::number_integer || type == Type::number_unsigned ||
                      type == Type::number_float;
  if (lead && !scalar) out.Put(lead);
  switch (type) {
    case Type::object: {
      const auto& members = *json.get_ptr<const Nivra::Json::object_t*>();
      if (members.empty()) {
        out.Put("{}");
        return;
      }
      char open = '{';
      for (const auto& [key, value] : members) {
        WriteString(key, out, open, ':');
        open = ',';
        WriteValue(value, out);
      }
      out.Put('}');
      return;
    }
    case Type::array: {
      const auto& items = *json.get_ptr<const Nivra::Json::array_t*>();
      if (items.empty()) {
        out.Put("[]");
        return;
      }
      char open = '[';
      for (const auto& item : items) {
        WriteValue(item, out, open);
        open = ',';
      }
      out.Put(']');
      return;
    }
    // The type is known here, so the pointers are never null.
    case Type::string: WriteString(*json.get_ptr<const std::string*>(), out, lead); return;
    case Type::boolean: out.Put(*json.get_ptr<const bool*>() ? std::string_view("true") : "false"); return;
    case Type::number_integer: WriteInteger(*json.get_ptr<const Nivra::Json::number_integer_t*>(), out, lead); return;
    case Type::number_unsigned: WriteInteger(*json.get_ptr<const Nivra::Json::number_unsigned_t*>(), out, lead); return;
    case Type::number_float: WriteFloat(*json.get_ptr<const double*>(), out, lead); return;
    case Type::null: out.Put("null"); return;
    case Type::binary:
    case Type::discarded: out.Hand([&json](std::string& s) { DumpWithLibrary(json, s); }); return;
  }
}

}  // namespace

void JsonText::DumpTo(const Nivra::Json& json, std::string& out) {
  // The library's text, written straight into the caller's buffer: the library's own writer makes
  // a virtual call for every character, which was most of a save's time.
  TextWriter writer(out);
  WriteValue(json, writer);
}
