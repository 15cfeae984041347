/*
 * Reads and writes integers and length-prefixed text in byte buffers. The reading functions test
 * their range first and move the caller's position only on success, so a failed read can be
 * retried or reported from the same place. Writing goes through WriteBytes, the one place that
 * grows the buffer and advances the position. The buffer ends up longer than its content, so a
 * caller must cut it at the final position.
 */
#include "core/binary_utils.h"

#include <cstring>
#include <limits>
#include <stdexcept>

#include "engine/ui/utf8.h"

namespace {

bool InRange(BinaryUtils::View bytes, int64_t index, int64_t count) {
  // The int arguments are widened to 64 bits, so a huge count cannot wrap round and pass.
  return index >= 0 && count >= 0 && index + count <= static_cast<int64_t>(bytes.size());
}

}  // namespace

std::optional<int32_t> BinaryUtils::Bytes2Int(View byteArray, int index) {
  if (!InRange(byteArray, index, 4)) return std::nullopt;
  const uint8_t* p = byteArray.data() + index;
  // Assembled byte by byte, so neither the machine's byte order nor alignment matters: 01 02 00 00
  // gives 513.
  const uint32_t u = static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
                     (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
  return static_cast<int32_t>(u);
}

std::optional<std::string> BinaryUtils::Bytes2String(View byteArray, int index, int count) {
  if (!InRange(byteArray, index, count)) return std::nullopt;
  std::string_view raw(reinterpret_cast<const char*>(byteArray.data()) + index, static_cast<size_t>(count));
  bool ascii = true;
  for (char c : raw) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  // Pure ASCII is valid UTF-8 already and skips the decoding round trip.
  if (ascii) return std::string(raw);
  std::string out;
  out.reserve(raw.size());
  for (const auto& cp : engine::DecodeUtf8(raw)) engine::AppendUtf8(out, cp.code);
  return out;
}

std::optional<int32_t> BinaryUtils::ReadInt(View byteArray, int& index) {
  auto value = Bytes2Int(byteArray, index);
  if (value) index += 4;
  return value;
}

std::optional<std::string> BinaryUtils::ReadString(View byteArray, int& index) {
  auto count = Bytes2Int(byteArray, index);
  if (!count) return std::nullopt;
  auto text = Bytes2String(byteArray, index + 4, *count);
  // Moves past prefix and text together: a 3-byte text advances 7. If the text does not fit, the
  // position still points at the prefix.
  if (text) index += 4 + *count;
  return text;
}

bool BinaryUtils::CountFits(View byteArray, int index, int32_t count, int minItemBytes) {
  // Multiplied in 64 bits; with a positive item size, a negative count gives a negative product
  // and is refused.
  return InRange(byteArray, index, static_cast<int64_t>(count) * minItemBytes);
}

void BinaryUtils::AdjustByteArray(Bytes& byteArray, int64_t needSize) {
  if (static_cast<int64_t>(byteArray.size()) >= needSize) return;
  int64_t size = 1;
  while (size < needSize) size <<= 1;
  byteArray.resize(static_cast<size_t>(size));
}

void BinaryUtils::WriteBytes(Bytes& byteArray, int& index, View data) {
  const int64_t end = static_cast<int64_t>(index) + static_cast<int64_t>(data.size());
  if (index < 0 || end > std::numeric_limits<int>::max()) throw std::length_error("level buffer past 2 GiB");
  // Asks for one byte beyond the content: writing 4 bytes at 0 needs 5 and grows an empty buffer
  // to 8.
  AdjustByteArray(byteArray, end + 1);
  // An empty view may hold a null pointer, which memcpy must not be given.
  if (!data.empty()) std::memcpy(byteArray.data() + index, data.data(), data.size());
  index = static_cast<int>(end);
}

void BinaryUtils::WriteInt(Bytes& byteArray, int& index, int32_t num) { WriteBytes(byteArray, index, Int2Bytes(num)); }

void BinaryUtils::WriteString(Bytes& byteArray, int& index, std::string_view str) {
  if (str.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) throw std::length_error("text past 2 GiB");
  WriteInt(byteArray, index, static_cast<int32_t>(str.size()));
  WriteBytes(byteArray, index, View(reinterpret_cast<const uint8_t*>(str.data()), str.size()));
}

std::array<uint8_t, 4> BinaryUtils::Int2Bytes(int32_t num) {
  const auto u = static_cast<uint32_t>(num);
  return {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
          static_cast<uint8_t>(u >> 24)};
}

BinaryUtils::Bytes BinaryUtils::String2Bytes(std::string_view str) { return Bytes(str.begin(), str.end()); }
