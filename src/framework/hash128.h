#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Nivra {

// The 128-bit version hash of a bundle, written as 32 hexadecimal digits. All zero is "no hash".
struct Hash128 {
  std::uint64_t hi = 0;
  std::uint64_t lo = 0;

  bool IsValid() const { return hi != 0 || lo != 0; }
  bool operator==(const Hash128&) const = default;

  // Exactly 32 hexadecimal digits (either case); anything else gives nullopt.
  static std::optional<Hash128> Parse(std::string_view text) {
    if (text.size() != 32) return std::nullopt;
    Hash128 h;
    for (std::size_t i = 0; i < 32; ++i) {
      const char c = text[i];
      int d;
      if (c >= '0' && c <= '9') {
        d = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        d = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        d = c - 'A' + 10;
      } else {
        return std::nullopt;
      }
      std::uint64_t& part = i < 16 ? h.hi : h.lo;
      part = (part << 4) | static_cast<std::uint64_t>(d);
    }
    return h;
  }

  // Lower-case digits; also the cache file name of that version.
  std::string ToString() const {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(32, '0');
    for (int i = 0; i < 16; ++i) {
      out[15 - i] = kDigits[(hi >> (4 * i)) & 0xF];
      out[31 - i] = kDigits[(lo >> (4 * i)) & 0xF];
    }
    return out;
  }
};

}  // namespace Nivra
