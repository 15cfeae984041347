/*
 * Checks the byte format the other binary readers and writers build on: four-byte little-endian
 * numbers, and texts as a byte count followed by UTF-8. The caller's index is the shared cursor.
 * It moves past what was read or written and stays put when a read fails, so a caller can tell
 * where the bad value began.
 */
#include "core/binary_utils.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using Bytes = BinaryUtils::Bytes;

TEST(BinaryUtils, ReadsLittleEndianIntsAndByteCountedTexts) {
  struct Case {
    Bytes bytes;
    int32_t value;
  };
  for (const auto& c : std::vector<Case>{{{0x05, 0, 0, 0}, 5},
                                         {{0xFF, 0xFF, 0xFF, 0xFF}, -1},
                                         {{0x78, 0x56, 0x34, 0x12}, 0x12345678},
                                         {{0x00, 0x00, 0x00, 0x80}, std::numeric_limits<int32_t>::min()}}) {
    int index = 0;
    EXPECT_EQ(BinaryUtils::ReadInt(c.bytes, index), c.value);
    EXPECT_EQ(index, 4);
  }
  // Three texts in a row: 4 + 3 bytes end at 7, the empty one takes only its count and ends at 11,
  // and the last takes 4 + 2 and ends at 17.
  const Bytes abc = {0x03, 0, 0, 0, 'A', 'B', 'C', 0x00, 0, 0, 0, 0x02, 0, 0, 0, 0xC3, 0xA9};
  int index = 0;
  EXPECT_EQ(BinaryUtils::ReadString(abc, index), "ABC");
  EXPECT_EQ(index, 7);
  EXPECT_EQ(BinaryUtils::ReadString(abc, index), "");
  EXPECT_EQ(BinaryUtils::ReadString(abc, index), "\u00E9");
  EXPECT_EQ(index, static_cast<int>(abc.size()));
  EXPECT_EQ(BinaryUtils::Bytes2Int(abc, 0), 3);
  // Malformed UTF-8 decodes to U+FFFD instead of carrying the raw byte on.
  const Bytes bad = {'a', 0xFF, 'b'};
  EXPECT_EQ(BinaryUtils::Bytes2String(bad, 0, 3), "a\uFFFDb");
}

TEST(BinaryUtils, ReadsPastTheEndFailAndKeepThePosition) {
  const Bytes shortInt = {0x01, 0x02, 0x03};
  const Bytes countTooBig = {0x05, 0, 0, 0, 'A', 'B'};
  const Bytes countNegative = {0xFE, 0xFF, 0xFF, 0xFF, 'A', 'B'};
  const Bytes countHuge = {0xFF, 0xFF, 0xFF, 0x7F, 'A'};  // index + count overflows 32 bits
  int index = 0;
  EXPECT_FALSE(BinaryUtils::ReadInt(shortInt, index).has_value());
  for (const Bytes* b : {&countTooBig, &countNegative, &countHuge}) {
    index = 0;
    EXPECT_FALSE(BinaryUtils::ReadString(*b, index).has_value());
    EXPECT_EQ(index, 0);
  }
  // Four bytes from index 3 would need seven, and the buffer has six.
  index = 3;
  EXPECT_FALSE(BinaryUtils::ReadInt(countTooBig, index).has_value());
  index = -1;
  EXPECT_FALSE(BinaryUtils::ReadInt(countTooBig, index).has_value());
  EXPECT_FALSE(BinaryUtils::Bytes2String(countTooBig, std::numeric_limits<int>::max(), 2).has_value());
  // Asks whether that many items of at least four bytes fit in the six left: one does, two need
  // eight.
  EXPECT_TRUE(BinaryUtils::CountFits(countTooBig, 0, 1, 4));
  EXPECT_FALSE(BinaryUtils::CountFits(countTooBig, 0, 2, 4));
  EXPECT_FALSE(BinaryUtils::CountFits(countTooBig, 0, -1, 4));
  // The product of these two is too large for 32 bits and must not wrap round to something that
  // fits.
  EXPECT_FALSE(BinaryUtils::CountFits(countTooBig, 0, std::numeric_limits<int32_t>::max(), 8));
}

// The size needed is the end of the data plus one, rounded up to a power of two, so the buffer's
// size is not the length of its content; the index is.
TEST(BinaryUtils, WriteBufferGrowsToPowersOfTwoOneByteAhead) {
  Bytes buffer;
  int index = 0;
  BinaryUtils::WriteInt(buffer, index, 0x01020304);  // needs 5
  EXPECT_EQ(buffer.size(), 8u);
  BinaryUtils::WriteBytes(buffer, index, Bytes{0xAA});  // needs 6
  EXPECT_EQ(buffer.size(), 8u);
  BinaryUtils::WriteInt(buffer, index, -1);  // needs 10
  EXPECT_EQ(buffer.size(), 16u);
  EXPECT_EQ(index, 9);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 9), (Bytes{0x04, 0x03, 0x02, 0x01, 0xAA, 0xFF, 0xFF, 0xFF, 0xFF}));
  Bytes exact(8);
  BinaryUtils::AdjustByteArray(exact, 8);
  EXPECT_EQ(exact.size(), 8u);
  BinaryUtils::AdjustByteArray(exact, 9);
  EXPECT_EQ(exact.size(), 16u);

  Bytes text;
  index = 0;
  // The count is in bytes: one character here, but a count of 2.
  BinaryUtils::WriteString(text, index, "\u00E9");
  EXPECT_EQ(Bytes(text.begin(), text.begin() + index), (Bytes{0x02, 0, 0, 0, 0xC3, 0xA9}));
  int read = 0;
  EXPECT_EQ(BinaryUtils::ReadString(Bytes(text.begin(), text.begin() + index), read), "\u00E9");
}

}  // namespace
