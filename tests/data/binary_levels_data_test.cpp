/*
 * Checks how level tables go to and from bytes and JSON, mostly for the stack mode, along with the
 * insertion-ordered map that holds the records. Input bytes are built by hand from Int, Text and
 * StackRecord, so the reader is held to a layout spelled out here and not to its own writer.
 * Tables are then written back and compared, and cut or falsely counted files must be refused.
 * ReadFromBinary takes its position by reference and on success leaves it just past the last byte
 * read.
 */
#include <gtest/gtest.h>

#include "data/connect_binary_levels_data.h"
#include "data/cross_binary_levels_data.h"
#include "data/sentence_spell_binary_levels_data.h"
#include "data/stack_binary_levels_data.h"

namespace {

using Bytes = BinaryUtils::Bytes;
using Nivra::Json;

// Little helpers to hand-build level bytes.
void Int(Bytes& b, int32_t v) {
  // Shifting an unsigned copy gives the plain bit pattern for negative values too. The lowest byte
  // goes first: 2 becomes 02 00 00 00 and -1 becomes FF FF FF FF.
  auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(u >> (8 * i)));
}
// The length prefix counts bytes, not letters, and no terminator follows, so the é in TwoLevelFile
// counts as two in UTF-8.
void Text(Bytes& b, std::string_view s) {
  Int(b, static_cast<int32_t>(s.size()));
  b.insert(b.end(), s.begin(), s.end());
}

void StackRecord(Bytes& b, std::string_view sentence, std::vector<std::pair<std::string, int>> answers) {
  Int(b, 2);   // freeNum
  Int(b, 5);   // maxCols
  Int(b, 30);  // freeReverseRate
  Int(b, 10);  // reverseRate
  Text(b, sentence);
  Int(b, static_cast<int32_t>(answers.size()));
  for (const auto& [word, flag] : answers) {
    Text(b, word);
    Int(b, flag);
  }
}

// The level count comes first, then a key and a record for each level. The second record has no
// answers, which covers a zero count. The whole is 99 bytes.
Bytes TwoLevelFile() {
  Bytes b;
  Int(b, 2);
  Text(b, "1");
  StackRecord(b, "Caf\u00E9 time", {{"CAT", 1}, {"DOG", 0}});
  Text(b, "2");
  StackRecord(b, "Empty", {});
  return b;
}

TEST(StackBinaryLevelsData, HandBuiltBytesDecodeToTheirFields) {
  const Bytes file = TwoLevelFile();
  StackBinaryLevelsData table;
  int index = 0;
  ASSERT_TRUE(table.ReadFromBinary(file, index));
  EXPECT_EQ(index, static_cast<int>(file.size()));
  ASSERT_EQ(table.levelsData.size(), 2u);
  const auto* one = table.levelsData.Find("1");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->freeNum, 2);
  EXPECT_EQ(one->maxCols, 5);
  EXPECT_EQ(one->freeReverseRate, 30);
  EXPECT_EQ(one->reverseRate, 10);
  EXPECT_EQ(one->sentence, "Caf\u00E9 time");
  EXPECT_EQ(one->answers, (std::vector<std::string>{"CAT", "DOG"}));
  EXPECT_EQ(one->reverse, (std::vector<int32_t>{1, 0}));
  EXPECT_EQ(one->ToJSON()->dump(),
            R"({"freeNum":2,"maxCols":5,"freeReverseRate":30,"reverseRate":10,"sentence":"Café time",)"
            R"("answers":["CAT","DOG"],"reverse":[1,0]})");
  const auto* two = table.levelsData.Find("2");
  ASSERT_NE(two, nullptr);
  EXPECT_TRUE(two->answers.empty());
  EXPECT_TRUE(two->reverse.empty());
  EXPECT_EQ(table.ToBytes(), file);  // read then write gives the same bytes

  // The JSON form reads back to the same record.
  StackBinaryLevelData copy;
  // A leftover value in the target shows that FromJSON replaces the list instead of adding to it.
  copy.answers = {"STALE"};
  copy.FromJSON(*one->ToJSON());
  EXPECT_EQ(copy.ToJSON(), one->ToJSON());
}

TEST(StackBinaryLevelsData, RepeatedKeyKeepsTheLastRecordInFirstPlace) {
  Bytes b;
  Int(b, 3);
  Text(b, "7");
  StackRecord(b, "first", {});
  Text(b, "8");
  StackRecord(b, "other", {});
  Text(b, "7");
  StackRecord(b, "second", {{"A", 1}});
  StackBinaryLevelsData table;
  int index = 0;
  ASSERT_TRUE(table.ReadFromBinary(b, index));
  // Three records were read but only two keys differ: the second "7" overwrites the value in the
  // slot the first one took, ahead of "8".
  ASSERT_EQ(table.levelsData.size(), 2u);
  EXPECT_EQ(table.levelsData.Find("7")->sentence, "second");
  EXPECT_EQ(table.levelsData.begin()->first, "7");
}

TEST(LevelsMap, FindsEveryKeyInInsertionOrderAcrossGrowthAndCopies) {
  LevelsMap<int> map;
  EXPECT_EQ(map.Find("1"), nullptr);
  for (int i = 1; i <= 3000; ++i) map.Set(std::to_string(i), i);
  map.Set("17", -17);  // replaced in place
  // The copy is taken before the clear, so it must own its entries and its lookup data; sharing
  // either with map would break the finds below.
  LevelsMap<int> copy = map;
  map.clear();
  EXPECT_EQ(map.Find("17"), nullptr);
  map.Set("a", 1);
  EXPECT_EQ(*map.Find("a"), 1);
  ASSERT_EQ(copy.size(), 3000u);
  for (int i = 1; i <= 3000; ++i) ASSERT_EQ(*copy.Find(std::to_string(i)), i == 17 ? -17 : i) << i;
  // Keys compare as text, so "01" is not "1", and the empty key is simply absent.
  for (const char* absent : {"0", "3001", "", "01"}) EXPECT_EQ(copy.Find(absent), nullptr) << absent;
  int expected = 1;
  for (const auto& [key, value] : copy) EXPECT_EQ(key, std::to_string(expected++));
}

TEST(StackBinaryLevelsData, DamagedFilesFailCleanly) {
  const Bytes file = TwoLevelFile();
  // Every cut of the file fails without reading outside it and leaves no half table behind.
  for (size_t cut = 0; cut < file.size(); ++cut) {
    // The lengths run from 0 to one byte short of the whole. A cut inside the second record must
    // discard the first one too, although that was complete, and the position must stay at 0.
    const Bytes part(file.begin(), file.begin() + static_cast<long>(cut));
    StackBinaryLevelsData table;
    int index = 0;
    EXPECT_FALSE(table.ReadFromBinary(part, index)) << "cut at " << cut;
    EXPECT_TRUE(table.levelsData.empty());
    EXPECT_EQ(index, 0);
  }
  // Each case has one false count, while the other is 1 and matches the single level or answer
  // that follows, so a failure comes from the false one.
  struct Case {
    const char* name;
    int32_t levelCount;
    int32_t answerCount;
  };
  for (const auto& c : {Case{"negative level count", -1, 1}, Case{"huge level count", 0x7FFFFFFF, 1},
                        Case{"negative answer count", 1, -1}, Case{"huge answer count", 1, 0x7FFFFFFF}}) {
    SCOPED_TRACE(c.name);
    Bytes b;
    Int(b, c.levelCount);
    Text(b, "1");
    for (int32_t v : {2, 5, 30, 10}) Int(b, v);
    Text(b, "s");
    Int(b, c.answerCount);
    Text(b, "CAT");
    Int(b, 1);
    StackBinaryLevelsData table;
    int index = 0;
    EXPECT_FALSE(table.ReadFromBinary(b, index));
  }
}

// The number of pairs written follows answers, not reverse. A short flag list must not shift the
// bytes after it, or level "2" would be misread.
TEST(StackBinaryLevelData, WriterKeepsAnswersAndFlagsPaired) {
  StackBinaryLevelData record;
  record.answers = {"ONE", "TWO"};
  record.reverse = {1};  // one flag short: the missing one is written as "never"
  StackBinaryLevelsData table;
  table.AddLevelData("1", record);
  table.AddLevelData("2", CrossBinaryLevelData{});  // another mode's record stores an empty one
  StackBinaryLevelsData back;
  const Bytes bytes = table.ToBytes();
  int index = 0;
  ASSERT_TRUE(back.ReadFromBinary(bytes, index));
  EXPECT_EQ(back.levelsData.Find("1")->reverse, (std::vector<int32_t>{1, 0}));
  EXPECT_TRUE(back.levelsData.Find("2")->answers.empty());
}

// Uses EXPECT because ASSERT returns without a value, which does not compile in a function that
// returns a table.
template <class Table>
Table RoundTrip(const Table& table) {
  const Bytes bytes = table.ToBytes();
  Table back;
  int index = 0;
  EXPECT_TRUE(back.ReadFromBinary(bytes, index));
  EXPECT_EQ(back.ToBytes(), bytes);
  return back;
}

TEST(OtherModeLevels, RoundTripThroughBytesAndJson) {
  CrossBinaryLevelData cross;
  cross.letters = "ACT";
  cross.width = 4;
  cross.height = 3;
  cross.answers = {"0:0:1:CAT:0", "1:0:0:ACT:1"};
  CrossBinaryLevelsData crossTable;
  crossTable.AddLevelData("1", cross);
  // The returned table is a temporary that lives to the end of this full expression, so the
  // pointer from Find works here but must not be kept.
  EXPECT_EQ(RoundTrip(crossTable).levelsData.Find("1")->ToJSON()->dump(),
            R"({"letters":"ACT","w":4,"h":3,"answers":["0:0:1:CAT:0","1:0:0:ACT:1"]})");

  ConnectBinaryLevelData connect;
  connect.letters = "ODG";
  connect.answers = {"DOG:1", "GOD:0"};
  ConnectBinaryLevelsData connectTable;
  connectTable.AddLevelData("1", connect);
  EXPECT_EQ(RoundTrip(connectTable).levelsData.Find("1")->ToJSON()->dump(),
            R"({"letters":"ODG","answers":["DOG:1","GOD:0"]})");
}

TEST(SentenceSpellBinaryLevelData, EmptyCountsLeaveListsAbsent) {
  Bytes b;
  Int(b, 1);  // type
  Text(b, "*");
  Text(b, "I * you");
  Int(b, 2);
  Text(b, "SEE");  // small level 1: no ctrls, two blanks
  Int(b, 3);
  Int(b, 0);
  Int(b, 2);
  Int(b, 0);
  Int(b, 2);
  Text(b, "SEA");  // small level 2: one ctrl, a negative blank count
  Int(b, 3);
  Int(b, 1);
  Text(b, "E");
  Int(b, -4);
  SentenceSpellBinaryLevelData level;
  int index = 0;
  ASSERT_TRUE(level.ReadFromBinary(b, index));
  ASSERT_EQ(level.smallLevels.size(), 2u);
  // A count of zero or less reads as no list at all, and ToJSON shows such a list as [].
  EXPECT_FALSE(level.smallLevels[0].ctrls.has_value());
  EXPECT_EQ(level.smallLevels[0].blanks, (std::vector<int32_t>{0, 2}));
  EXPECT_FALSE(level.smallLevels[1].blanks.has_value());
  EXPECT_EQ(
      level.ToJSON()->dump(),
      R"({"type":1,"symbol":"*","sentence":"I * you","smallLevels":[)"
      R"({"target":"SEE","total":3,"ctrls":[],"blanks":[0,2]},{"target":"SEA","total":3,"ctrls":["E"],"blanks":[]}]})");
  Bytes out;
  int w = 0;
  level.WriteToBinary(out, w);
  out.resize(static_cast<size_t>(w));
  // Only the last four bytes change: the -4 given as the second blank count comes back as 0, so
  // this input is not byte-identical after a round trip.
  Bytes expected = b;
  std::fill(expected.end() - 4, expected.end(), 0);  // the absent list is written as 0
  EXPECT_EQ(out, expected);
  SentenceSpellBinaryLevelData fromJson;
  fromJson.FromJSON(*level.ToJSON());
  EXPECT_EQ(fromJson.smallLevels[0].ctrls, std::vector<std::string>{});  // JSON gives empty, not absent
}

}  // namespace
