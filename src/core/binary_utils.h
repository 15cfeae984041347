#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The level files' codec: little-endian signed 32-bit integers and texts given as a byte count
// and that many UTF-8 bytes, read from a buffer at a moving position and written into a growing
// one. The position is the caller's and advances past what was handled.
//
// Reads are checked against the end of the buffer in 64-bit arithmetic: one that would reach past
// it (a short file, a negative or huge count) gives nullopt and leaves the position where it was.
// Nothing is allocated for a text before its bytes are known to be there.
class BinaryUtils {
 public:
  using Bytes = std::vector<uint8_t>;
  using View = std::span<const uint8_t>;

  static std::optional<int32_t> ReadInt(View byteArray, int& index);
  static std::optional<std::string> ReadString(View byteArray, int& index);
  static std::optional<int32_t> Bytes2Int(View byteArray, int index);
  // Malformed UTF-8 is decoded to U+FFFD, as any UTF-8 decoder would.
  static std::optional<std::string> Bytes2String(View byteArray, int index, int count);

  // Whether count items of at least minItemBytes each can still follow index: lets a list reader
  // refuse a damaged count before it loops or allocates.
  static bool CountFits(View byteArray, int index, int32_t count, int minItemBytes);

  // Writers grow the buffer by the rule of AdjustByteArray; the valid content is the first index
  // bytes. A buffer past 2 GiB cannot be addressed by the position and throws std::length_error.
  static void WriteInt(Bytes& byteArray, int& index, int32_t num);
  static void WriteString(Bytes& byteArray, int& index, std::string_view str);
  static void WriteBytes(Bytes& byteArray, int& index, View data);
  // Grows to the smallest power of two of at least needSize bytes, keeping the content; a buffer
  // already that long is left alone.
  static void AdjustByteArray(Bytes& byteArray, int64_t needSize);

  static std::array<uint8_t, 4> Int2Bytes(int32_t num);
  static Bytes String2Bytes(std::string_view str);
};
