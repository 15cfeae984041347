#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace XOREncryption {

// The scrambler of the save files (text, unit by unit as UTF-16) and of the shipped level file
// (bytes). Scrambling twice with the same key gives the input back.
class EncryptorDecryptor {
 public:
  // The save mask: one 8-bit value shared by every save file and the level file, so changing it
  // orphans the players' files and needs a level file packed with the new value.
  static constexpr int SAVE_MASK_DEFAULT = 0x37;
  static constexpr const char* SAVE_MASK_SETTING = "saveMask";
  // The deployment's mask ("saveMask"), cut to its low 8 bits.
  static int SaveMask();

  // Unit i of the result is unit i of the input XOR key, cut to 16 bits.
  static std::u16string EncryptDecrypt(std::u16string_view textToEncrypt, int key);

  // The same over UTF-8 text: decodes to UTF-16 units, scrambles, encodes again. nullopt when the
  // input is not valid UTF-8. A key whose bits above 8 are set can make lone surrogates, which
  // are written as U+FFFD, as any UTF-8 writer would.
  static std::optional<std::string> EncryptDecryptUtf8(std::string_view utf8, int key);
  // The same over text[from..], in place where the key keeps every character's length (keys
  // below 0x80, the save mask's usual kind), else through a copy. False, text unchanged, when that
  // part is not valid UTF-8.
  static bool EncryptDecryptUtf8InPlace(std::string& text, std::size_t from, int key);

  // Byte i of the result is byte i of the input XOR the low 8 bits of key.
  static std::vector<uint8_t> EncryptDecryptBytes(std::span<const uint8_t> dataToEncrypt, int key);
  static void EncryptDecryptBytesInPlace(std::span<uint8_t> data, int key);
};

}  // namespace XOREncryption
