/*
 * Starts qm-levels as a separate process and takes level records from JSON lines to the binary
 * file and back through its pack and dump commands. The first two tests cover good input: an exact
 * round trip, the scrambling mask, the game's own reader, and what happens when a key repeats. The
 * last feeds broken records and broken command lines, where the tool must exit with 1 and put a
 * single line on the error stream; a failed pack of a bad record must also leave no output file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "core/encryptor_decryptor.h"
#include "data/stack_binary_levels_data.h"
#include "engine/storage.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace {

using Result = qmtest::ToolResult;

class QmLevels : public qmtest::ToolTest {
 protected:
  // This overload hides the two-argument Run of the base, so the base call has to be qualified.
  Result Run(const std::string& args) { return ToolTest::Run("qm-levels", args); }
};

// The text is exactly what dump prints, down to field order, spacing and the final newline,
// because the round trip is compared as a whole string. The accented and Chinese letters check
// that UTF-8 passes through unescaped, and the second record covers empty lists.
const std::string kLines =
    R"({"key":"1","record":{"freeNum":2,"maxCols":5,"freeReverseRate":30,"reverseRate":10,"sentence":"Café 晴","answers":["CAT","DOG"],"reverse":[1,0]}})"
    "\n"
    R"({"key":"2","record":{"freeNum":0,"maxCols":4,"freeReverseRate":0,"reverseRate":0,"sentence":"Nothing","answers":[],"reverse":[]}})"
    "\n";

TEST_F(QmLevels, PackThenDumpGivesTheInputBack) {
  const auto in = Write("levels.jsonl", kLines);
  ASSERT_EQ(Run("pack " + in + " " + PathOf("scrambled")).exitCode, 0);
  // Scrambling is the default, so a file packed with --plain must also be dumped with it. The
  // option is accepted both after the paths and before them.
  ASSERT_EQ(Run("pack " + in + " " + PathOf("plain") + " --plain").exitCode, 0);
  Result dumped = Run("dump " + PathOf("scrambled"));
  EXPECT_EQ(dumped.exitCode, 0) << dumped.err;
  EXPECT_EQ(dumped.out, kLines);
  EXPECT_EQ(Run("dump --plain " + PathOf("plain")).out, kLines);

  // The scrambled file is the plain one XOR-ed byte by byte with the save mask, and the plain
  // one is what the game's reader takes.
  const std::string plain = *engine::ReadFile(PathOf("plain"));
  const std::string scrambled = *engine::ReadFile(PathOf("scrambled"));
  // The loop below indexes both strings by the plain length, so a size mismatch has to stop the
  // test here.
  ASSERT_EQ(plain.size(), scrambled.size());
  const int mask = XOREncryption::EncryptorDecryptor::SaveMask();
  // The XOR is done in int and may be negative where char is signed; casting both sides to uint8_t
  // compares just the low eight bits.
  for (size_t i = 0; i < plain.size(); ++i)
    ASSERT_EQ(static_cast<uint8_t>(plain[i] ^ mask), static_cast<uint8_t>(scrambled[i]));
  StackBinaryLevelsData table;
  int index = 0;
  ASSERT_TRUE(table.ReadFromBinary(BinaryUtils::Bytes(plain.begin(), plain.end()), index));
  EXPECT_EQ(table.levelsData.Find("1")->answers, (std::vector<std::string>{"CAT", "DOG"}));
}

TEST_F(QmLevels, MaskOverrideAndRepeatedKeys) {
  // The blank line between the records must be skipped, and the third record repeats key 1 with
  // other values.
  const auto in = Write("levels.jsonl", kLines + "\n" +
                                            R"({"key":"1","record":{"freeNum":9,"maxCols":9,"freeReverseRate":9,)"
                                            R"("reverseRate":9,"sentence":"Last","answers":["A"],"reverse":[1]}})"
                                            "\n");
  // The mask is given once in hex and once in decimal; 0x07 and 7 have to mean the same.
  ASSERT_EQ(Run("pack --mask 0x07 " + in + " " + PathOf("out")).exitCode, 0);
  Result dumped = Run("dump " + PathOf("out") + " --mask 7");
  ASSERT_EQ(dumped.exitCode, 0) << dumped.err;
  // The later record replaces the earlier one with the same key and still comes out on the first
  // line.
  EXPECT_EQ(
      dumped.out.substr(0, dumped.out.find('\n')),
      R"({"key":"1","record":{"freeNum":9,"maxCols":9,"freeReverseRate":9,"reverseRate":9,"sentence":"Last","answers":["A"],"reverse":[1]}})");
  // Without --mask the default is applied, which turns these bytes into something that is no level
  // file.
  Result wrongMask = Run("dump " + PathOf("out"));
  EXPECT_EQ(wrongMask.exitCode, 1);
  EXPECT_NE(wrongMask.err.find("not a Stack level file"), std::string::npos);
}

TEST_F(QmLevels, BadInputExitsWithAOneLineReason) {
  // The braces, answers and reverse are left out so that each case can append its own lists or a
  // stray field.
  const std::string good = R"("freeNum":1,"maxCols":4,"freeReverseRate":0,"reverseRate":0,"sentence":"s")";
  struct Case {
    const char* name;
    std::string line;
    const char* reason;
  };
  // The wide integer is 2^32, which would become 0 if cut to 32 bits. The last three cases set
  // letters against places on the desk: 24 against 20, 30 against 30, and 29 against 30, where
  // only the drawing fails.
  const std::vector<Case> cases = {
      {"not json", "{\"key\":", "not JSON"},
      {"no record", R"({"key":"1"})", "expected"},
      {"number key", R"({"key":1,"record":{}})", "\"key\" is not a text"},
      {"missing field", R"({"key":"1","record":{"maxCols":4}})", "missing field \"freeNum\""},
      {"unknown field", R"({"key":"1","record":{)" + good + R"(,"answers":[],"reverse":[],"maxCol":3}})",
       "unknown field \"maxCol\""},
      {"wide int",
       R"({"key":"1","record":{"freeNum":4294967296,"maxCols":4,"freeReverseRate":0,"reverseRate":0,)"
       R"("sentence":"s","answers":[],"reverse":[]}})",
       "not a 32-bit integer"},
      {"text answer", R"({"key":"1","record":{)" + good + R"(,"answers":[1],"reverse":[1]}})", "not a text"},
      {"length", R"({"key":"1","record":{)" + good + R"(,"answers":["A","B"],"reverse":[1]}})", "differ in length"},
      // Level 1060 as it once shipped: six four-letter words on a desk of four columns of five rows.
      {"letters past the places",
       R"({"key":"1060","record":{"freeNum":2,"maxCols":4,"freeReverseRate":24,"reverseRate":34,)"
       R"("sentence":"Words about earth","answers":["CLAY","ROOT","SAND","ROCK","CAVE","SOIL"],)"
       R"("reverse":[1,1,0,1,0,1]}})",
       "level 1060: 24 letters pass the 20 places of the desk (4 columns of 5 rows)"},
      // Level 1531 as it once shipped: its 30 letters fill every place of five columns of six rows.
      // The fixed seeds find draws within the rows; about one start in four thousand finds none.
      {"every place filled",
       R"({"key":"1531","record":{"freeNum":3,"maxCols":5,"freeReverseRate":30,"reverseRate":43,)"
       R"("sentence":"Things with holes","answers":["SOCK","NET","TUBE","BAGEL","FLUTE","RING","SIEVE"],)"
       R"("reverse":[0,0,1,1,1,0,0]}})",
       "level 1531: 30 letters fill all 30 places of the desk (5 columns of 6 rows)"},
      // A place to spare, but four five-letter words beside three of three letters: no draw of the
      // first seed lays them within the rows.
      {"no draw within the rows",
       R"({"key":"1700","record":{"freeNum":2,"maxCols":5,"freeReverseRate":30,"reverseRate":40,)"
       R"("sentence":"Breakfast","answers":["GUEST","CAT","BAGEL","JAM","CREAM","SPOON","ART"],)"
       R"("reverse":[1,1,1,1,1,1,1]}})",
       "level 1700: seed 104729: no draw laid the answers within 6 rows"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto in = Write("bad.jsonl", kLines + c.line + "\n");
    Result r = Run("pack " + in + " " + PathOf("never"));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("bad.jsonl:3: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    EXPECT_FALSE(std::filesystem::exists(PathOf("never")));
  }
  // Three bytes are too few for a level file, so dump must report it as it does a missing one.
  const auto truncated = Write("short", std::string("\x32\x37\x37", 3));
  // Besides unreadable files, these cover a command without its path, an unknown command, an
  // unknown option, and a mask of 300, which is past the 255 a byte can hold.
  for (const std::string& args :
       {std::string("dump ") + truncated, std::string("dump ") + PathOf("missing"),
        std::string("pack ") + PathOf("missing") + " x", std::string("dump"), std::string("frob a"),
        std::string("dump a --mask 300"), std::string("dump a --wat")}) {
    SCOPED_TRACE(args);
    Result r = Run(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

}  // namespace
