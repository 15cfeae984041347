#include "server/upload_scan.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <system_error>
#include <vector>

#include "engine/ui/utf8.h"

namespace qmserver {

namespace {

// Which object a frame is, as far as the judged fields go.
enum class Role : unsigned char { Other, Top, Document, Record };
// What the value about to be read is.
enum class Meaning : unsigned char { Other, UserId, AuthorCode, Document, Version, GroupId, Record, ClearedLevel };

// Bytes a string holds as they stand: printable ASCII but the quote and the backslash.
constexpr auto kPlain = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x7f; ++c) plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  return plain;
}();

struct Frame {
  bool object;
  Role role;
  std::size_t start;
};

class Scanner {
 public:
  Scanner(std::string_view text, int maxDepth) : t_(text), maxDepth_(maxDepth) {}

  std::optional<UploadFields> Run() {
    SkipBlanks();
    if (i_ >= t_.size() || t_[i_] != '{') return std::nullopt;
    stack_.reserve(16);
    for (;;) {
      SkipBlanks();
      if (i_ >= t_.size()) return std::nullopt;
      const Meaning meaning = next_;
      next_ = Meaning::Other;
      const char c = t_[i_];
      if (c == '{' || c == '[') {
        if (static_cast<int>(stack_.size()) >= maxDepth_) return std::nullopt;
        Role role = Role::Other;
        if (c == '{') {
          if (stack_.empty()) role = Role::Top;
          else if (meaning == Meaning::Document) role = Role::Document;
          else if (meaning == Meaning::Record) role = Role::Record;
        }
        if (role == Role::Document) out_.documentIsObject = true;
        stack_.push_back({c == '{', role, i_});
        ++i_;
        SkipBlanks();
        if (i_ < t_.size() && t_[i_] == (c == '{' ? '}' : ']')) {
          // Empty: closed below like any other.
        } else if (c == '{') {
          if (!Key()) return std::nullopt;
          continue;
        } else {
          continue;
        }
      } else if (c == '"') {
        std::string_view raw;
        bool escaped = false;
        if (!String(raw, escaped)) return std::nullopt;
        if (meaning == Meaning::AuthorCode) out_.authorCode = escaped ? Unescaped(raw) : std::string(raw);
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        if (!Number(meaning)) return std::nullopt;
      } else if (!Literal()) {
        return std::nullopt;
      }
      // A value is whole: close what it ends, then find the next key or item.
      for (;;) {
        SkipBlanks();
        if (stack_.empty()) return i_ == t_.size() ? std::optional<UploadFields>(out_) : std::nullopt;
        if (i_ >= t_.size()) return std::nullopt;
        const Frame& frame = stack_.back();
        if (t_[i_] == ',') {
          ++i_;
          SkipBlanks();
          if (frame.object && !Key()) return std::nullopt;
          break;
        }
        if (t_[i_] != (frame.object ? '}' : ']')) return std::nullopt;
        if (frame.role == Role::Document) {
          out_.document = documents_ == 1
                              ? std::optional<std::string_view>(t_.substr(frame.start, i_ + 1 - frame.start))
                              : std::nullopt;
        }
        stack_.pop_back();
        ++i_;
      }
    }
  }

 private:
  void SkipBlanks() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) ++i_;
  }

  // A key and its colon; what the key means for the value after it is noted, and the judged field
  // it names starts afresh (the last of a repeated key counts, as with the parser).
  bool Key() {
    if (i_ >= t_.size() || t_[i_] != '"') return false;
    std::string_view key;
    bool escaped = false;
    if (!String(key, escaped)) return false;
    const Role role = stack_.back().role;
    // An escaped key may spell a judged one ("base_geme\u005fdata"): it means what it spells.
    std::string spelt;
    if (escaped && role != Role::Other) {
      spelt = Unescaped(key);
      key = spelt;
    }
    next_ = Meaning::Other;
    if (role == Role::Top) {
      if (key == "userId") {
        next_ = Meaning::UserId;
        out_.userId.reset();
      } else if (key == "authorCode") {
        next_ = Meaning::AuthorCode;
        out_.authorCode.reset();
      } else if (key == "base_geme_data") {
        next_ = Meaning::Document;
        // The document's key is taken only as it stands and once: anything else is not one document.
        documents_ += escaped ? 2 : 1;
        out_.documentIsObject = false;
        out_.document.reset();
        out_.version = UploadFields::Version::Absent;
        out_.groupId.reset();
        out_.clearedLevel.reset();
      }
    } else if (role == Role::Document) {
      if (key == "version") {
        next_ = Meaning::Version;
        out_.version = UploadFields::Version::Other;
      } else if (key == "groupId") {
        next_ = Meaning::GroupId;
        out_.groupId.reset();
      } else if (key == "mainStackRecord") {
        next_ = Meaning::Record;
        out_.clearedLevel.reset();
      }
    } else if (role == Role::Record && key == "maxClearLevel") {
      next_ = Meaning::ClearedLevel;
      out_.level = UploadFields::Level::Other;
      out_.clearedLevel.reset();
    }
    SkipBlanks();
    if (i_ >= t_.size() || t_[i_] != ':') return false;
    ++i_;
    return true;
  }

  static int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Four hex digits after "\u" at `at`; -1 when they are not.
  int CodeUnit(std::size_t at) const {
    if (at + 4 > t_.size()) return -1;
    int v = 0;
    for (std::size_t k = at; k < at + 4; ++k) {
      int h = Hex(t_[k]);
      if (h < 0) return -1;
      v = v * 16 + h;
    }
    return v;
  }

  bool Continuation(std::size_t at, unsigned char lo = 0x80, unsigned char hi = 0xBF) const {
    if (at >= t_.size()) return false;
    auto b = static_cast<unsigned char>(t_[at]);
    return b >= lo && b <= hi;
  }

  // A string at i_ (its opening quote): its text between the quotes as written, and whether it holds
  // an escape. Controls, broken escapes, lone surrogates and bytes that are not UTF-8 are refused.
  bool String(std::string_view& raw, bool& escaped) {
    const std::size_t begin = ++i_;
    for (;;) {
      while (i_ < t_.size() && kPlain[static_cast<unsigned char>(t_[i_])]) ++i_;
      if (i_ >= t_.size()) return false;
      auto b = static_cast<unsigned char>(t_[i_]);
      if (b == '"') break;
      if (b < 0x20) return false;
      if (b == '\\') {
        escaped = true;
        if (i_ + 1 >= t_.size()) return false;
        char e = t_[i_ + 1];
        if (e == 'u') {
          int unit = CodeUnit(i_ + 2);
          if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
          i_ += 6;
          if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i_ + 1 >= t_.size() || t_[i_] != '\\' || t_[i_ + 1] != 'u') return false;
            int low = CodeUnit(i_ + 2);
            if (low < 0xDC00 || low > 0xDFFF) return false;
            i_ += 6;
          }
          continue;
        }
        if (e != '"' && e != '\\' && e != '/' && e != 'b' && e != 'f' && e != 'n' && e != 'r' && e != 't') return false;
        i_ += 2;
        continue;
      }
      if (b < 0x80) {
        ++i_;
        continue;
      }
      // UTF-8: the well-formed sequences only (no overlong forms, no surrogates, nothing past U+10FFFF).
      if (b >= 0xC2 && b <= 0xDF) {
        if (!Continuation(i_ + 1)) return false;
        i_ += 2;
      } else if (b >= 0xE0 && b <= 0xEF) {
        unsigned char lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
        if (!Continuation(i_ + 1, lo, hi) || !Continuation(i_ + 2)) return false;
        i_ += 3;
      } else if (b >= 0xF0 && b <= 0xF4) {
        unsigned char lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
        if (!Continuation(i_ + 1, lo, hi) || !Continuation(i_ + 2) || !Continuation(i_ + 3)) return false;
        i_ += 4;
      } else {
        return false;
      }
    }
    raw = t_.substr(begin, i_ - begin);
    ++i_;
    return true;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)? as JSON writes it; a judged integer must fit 64 bits.
  bool Number(Meaning meaning) {
    const std::size_t begin = i_;
    auto digits = [&] {
      std::size_t from = i_;
      while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
      return i_ - from;
    };
    if (t_[i_] == '-') ++i_;
    if (i_ >= t_.size()) return false;
    if (t_[i_] == '0') {
      ++i_;
    } else if (digits() == 0) {
      return false;
    }
    bool integer = true;
    bool exponent = false;
    if (i_ < t_.size() && t_[i_] == '.') {
      ++i_;
      integer = false;
      if (digits() == 0) return false;
    }
    if (i_ < t_.size() && (t_[i_] == 'e' || t_[i_] == 'E')) {
      ++i_;
      integer = false;
      exponent = true;
      if (i_ < t_.size() && (t_[i_] == '+' || t_[i_] == '-')) ++i_;
      if (digits() == 0) return false;
    }
    const std::string_view token = t_.substr(begin, i_ - begin);
    // The parser refuses a number it cannot hold as a finite double; a short one without an
    // exponent always is one.
    if (exponent || token.size() > 15) {
      double d = 0;
      auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), d);
      if (ec != std::errc() || end != token.data() + token.size() || !std::isfinite(d)) return false;
    }
    if (meaning == Meaning::Other || meaning == Meaning::Document || meaning == Meaning::Record ||
        meaning == Meaning::AuthorCode || !integer) {
      return true;
    }
    // A judged integer past 64 bits is not one: the field reads as absent or of another form.
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (ec == std::errc::result_out_of_range) return true;
    if (ec != std::errc() || end != token.data() + token.size()) return false;
    switch (meaning) {
      case Meaning::UserId: out_.userId = value; break;
      case Meaning::Version:
        out_.version = UploadFields::Version::Integer;
        out_.versionValue = value;
        break;
      case Meaning::GroupId: out_.groupId = value; break;
      case Meaning::ClearedLevel:
        out_.level = UploadFields::Level::Integer;
        out_.clearedLevel = value;
        break;
      default: break;
    }
    return true;
  }

  // The text of a string already checked by String, its escapes undone (as UTF-8).
  std::string Unescaped(std::string_view raw) const {
    std::string out;
    out.reserve(raw.size());
    auto unit = [&](std::size_t at) {
      int v = 0;
      for (std::size_t k = at; k < at + 4; ++k) v = v * 16 + Hex(raw[k]);
      return v;
    };
    for (std::size_t k = 0; k < raw.size(); ++k) {
      if (raw[k] != '\\') {
        out += raw[k];
        continue;
      }
      const char e = raw[++k];
      if (e != 'u') {
        static constexpr std::string_view kFrom = "\"\\/bfnrt", kTo = "\"\\/\b\f\n\r\t";
        out += kTo[kFrom.find(e)];
        continue;
      }
      auto cp = static_cast<char32_t>(unit(k + 1));
      k += 4;
      if (cp >= 0xD800 && cp <= 0xDBFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + static_cast<char32_t>(unit(k + 3) - 0xDC00);
        k += 6;
      }
      engine::AppendUtf8(out, cp);
    }
    return out;
  }

  bool Literal() {
    for (std::string_view word : {std::string_view("true"), std::string_view("false"), std::string_view("null")}) {
      if (t_.substr(i_, word.size()) == word) {
        i_ += word.size();
        return true;
      }
    }
    return false;
  }

  std::string_view t_;
  int maxDepth_;
  std::size_t i_ = 0;
  std::vector<Frame> stack_;
  Meaning next_ = Meaning::Other;
  int documents_ = 0;
  UploadFields out_;
};

}  // namespace

std::optional<UploadFields> ScanUpload(std::string_view text, int maxDepth) { return Scanner(text, maxDepth).Run(); }

}  // namespace qmserver
