#include "core/encryptor_decryptor.h"

#include <algorithm>
#include <cstring>

#include "core/deploy_settings.h"
#include "engine/ui/utf8.h"

namespace XOREncryption {

namespace {

// Scrambles the well-formed sequence at text[i] where it stands with a key below 0x80 (which keeps
// its length); returns that length.
std::size_t ScrambleSequenceAt(char* text, std::size_t i, unsigned char k) {
  const auto b = static_cast<unsigned char>(text[i]);
  if (b < 0x80) {
    text[i] = static_cast<char>(b ^ k);
    return 1;
  }
  const std::size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
  char32_t cp = b & (0x7F >> len);
  for (std::size_t n = 1; n < len; ++n) cp = (cp << 6) | (static_cast<unsigned char>(text[i + n]) & 0x3F);
  if (cp >= 0x10000) {
    // The UTF-16 units are scrambled, not the code point.
    const char32_t v = cp - 0x10000;
    const char32_t hi = (0xD800 + (v >> 10)) ^ k;
    const char32_t lo = (0xDC00 + (v & 0x3FF)) ^ k;
    cp = 0x10000 + ((hi - 0xD800) << 10) + (lo - 0xDC00);
  } else {
    cp ^= k;
  }
  for (std::size_t n = len - 1; n > 0; --n) {
    text[i + n] = static_cast<char>(0x80 | (cp & 0x3F));
    cp >>= 6;
  }
  static constexpr unsigned char kLead[5] = {0, 0, 0xC0, 0xE0, 0xF0};
  text[i] = static_cast<char>(kLead[len] | cp);
  return len;
}

}  // namespace

int EncryptorDecryptor::SaveMask() { return DeploySettings::GetInt(SAVE_MASK_SETTING, SAVE_MASK_DEFAULT) & 0xFF; }

std::u16string EncryptorDecryptor::EncryptDecrypt(std::u16string_view textToEncrypt, int key) {
  std::u16string out(textToEncrypt);
  const auto k = static_cast<char16_t>(key & 0xFFFF);
  for (auto& unit : out) unit = static_cast<char16_t>(unit ^ k);
  return out;
}

std::optional<std::string> EncryptorDecryptor::EncryptDecryptUtf8(std::string_view utf8, int key) {
  std::string out;
  out.reserve(utf8.size() + utf8.size() / 8);
  if ((key & 0xFF00) == 0) {
    // An 8-bit key keeps every unit's high byte, so a surrogate pair stays a pair and no unit
    // becomes a surrogate: scramble code point by code point without building UTF-16.
    const auto k = static_cast<char32_t>(key & 0xFF);
    for (size_t i = 0; i < utf8.size();) {
      const auto b = static_cast<unsigned char>(utf8[i]);
      if (b < 0x80 && k < 0x80) {
        out += static_cast<char>(b ^ k);
        ++i;
        continue;
      }
      char32_t cp;
      const size_t len = engine::DecodeUtf8At(utf8, i, &cp);
      if (len == 0) return std::nullopt;
      i += len;
      if (cp < 0x10000) {
        engine::AppendUtf8(out, cp ^ k);
      } else {
        const char32_t v = cp - 0x10000;
        const char32_t hi = (0xD800 + (v >> 10)) ^ k;
        const char32_t lo = (0xDC00 + (v & 0x3FF)) ^ k;
        engine::AppendUtf8(out, 0x10000 + ((hi - 0xD800) << 10) + (lo - 0xDC00));
      }
    }
    return out;
  }
  std::u16string units;
  units.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp;
    const size_t len = engine::DecodeUtf8At(utf8, i, &cp);
    if (len == 0) return std::nullopt;
    i += len;
    if (cp < 0x10000) {
      units += static_cast<char16_t>(cp);
    } else {
      units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  units = EncryptDecrypt(units, key);
  for (size_t i = 0; i < units.size(); ++i) {
    const char32_t u = units[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      engine::AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else {  // a lone surrogate is written as U+FFFD
      engine::AppendUtf8(out, u);
    }
  }
  return out;
}

bool EncryptorDecryptor::EncryptDecryptUtf8InPlace(std::string& text, std::size_t from, int key) {
  from = std::min(from, text.size());
  if ((key & 0xFF80) != 0) {
    auto out = EncryptDecryptUtf8(std::string_view(text).substr(from), key);
    if (!out) return false;
    text.replace(from, std::string::npos, *out);
    return true;
  }
  // A key below 0x80 changes only a unit's low seven bits: every code point keeps its UTF-8
  // length, ASCII stays ASCII and a surrogate pair stays a pair. One pass scrambles and checks; a
  // refusal scrambles the part already done once more, which gives it back as it was.
  const auto k = static_cast<unsigned char>(key & 0x7F);
  const std::uint64_t k8 = 0x0101010101010101ULL * k;
  char* const data = text.data();
  const std::size_t size = text.size();
  std::size_t i = from;
  auto undo = [&] {
    for (std::size_t n = from; n < i;) n += ScrambleSequenceAt(data, n, k);
  };
  while (i < size) {
    // Most of a save is ASCII: eight bytes at a time while none has its top bit set.
    while (i + 8 <= size) {
      std::uint64_t word;
      std::memcpy(&word, data + i, 8);
      if (word & 0x8080808080808080ULL) break;
      word ^= k8;
      std::memcpy(data + i, &word, 8);
      i += 8;
    }
    if (i >= size) break;
    const auto b = static_cast<unsigned char>(data[i]);
    if (b < 0x80) {
      data[i++] = static_cast<char>(b ^ k);
      continue;
    }
    char32_t cp;
    if (engine::DecodeUtf8At(std::string_view(data, size), i, &cp) == 0) {
      undo();
      return false;
    }
    i += ScrambleSequenceAt(data, i, k);
  }
  return true;
}

std::vector<uint8_t> EncryptorDecryptor::EncryptDecryptBytes(std::span<const uint8_t> dataToEncrypt, int key) {
  std::vector<uint8_t> out(dataToEncrypt.begin(), dataToEncrypt.end());
  EncryptDecryptBytesInPlace(out, key);
  return out;
}

void EncryptorDecryptor::EncryptDecryptBytesInPlace(std::span<uint8_t> data, int key) {
  const auto k = static_cast<uint8_t>(key & 0xFF);
  for (auto& b : data) b ^= k;
}

}  // namespace XOREncryption
