/*
 * Loads made-up words into a word filter and checks which words it excludes, then feeds that
 * filter to the code that builds and checks a word list. SmallFilter fills one filter through its
 * different Add calls, and the tests query it word by word or pass it on to BuildWordList and
 * CheckWordList. The Add calls and Load return false and fill an error string on bad input.
 * CheckWordList instead returns its finding as text, which is empty when the list passes.
 */
#include "word_filter.h"

#include <gtest/gtest.h>

#include "engine/storage.h"
#include "support/temp_dir.h"
#include "word_list.h"

namespace {

// A filter of made-up words, so each rule shows on its own.
WordFilter SmallFilter() {
  WordFilter filter;
  std::string error;
  // A tab parts word from rating. Ratings 1 and 2 exclude (GLIMP, ZORB), while 0 does not
  // (BEAVER).
  EXPECT_TRUE(
      filter.AddRated("# comment\nzorb\t2\nglimp\t1\nbeaver\t0\nplon fash\t2\nsnit\t2\nkrac\t2\n", "rated", &error))
      << error;
  EXPECT_TRUE(filter.AddEntries("vonk\nalligator bait\n", "entries", &error)) << error;
  EXPECT_TRUE(filter.AddWords("# ours\nTRUBE GLOSY\nWUNT\n", "ours", &error)) << error;
  EXPECT_TRUE(filter.AddStems("QUAZZ\n", "stems", &error)) << error;
  // Kept words win over the other lists: WUNT is also added as a word above, GLIMPER is GLIMP with
  // -ER, and SQUAZZLE holds the stem QUAZZ.
  EXPECT_TRUE(filter.AddKept("WUNT GLIMPER SQUAZZLE\n", "kept", &error)) << error;
  return filter;
}

TEST(WordFilter, ExcludesListedWordsWithTheirInflections) {
  const WordFilter filter = SmallFilter();
  struct Case {
    const char* word;
    bool excluded;
  };
  // A stem matches inside a longer word, so BIGQUAZZER is out. A phrase does not exclude its
  // parts, so PLON, FASH, BAIT and ALLIGATOR stay in. WUNTS shows that keeping WUNT frees its
  // plural too.
  const Case cases[] = {
      {"ZORB", true},      {"ZORBS", true},    {"ZORBED", true},   {"ZORBING", true}, {"ZORBER", true},
      {"ZORBERS", true},   {"ZORBY", true},    {"GLIMP", true},    {"GLIMPS", true},  {"VONK", true},
      {"VONKED", true},    {"TRUBE", true},    {"TRUBED", true},   {"TRUBING", true}, {"TRUBES", true},
      {"GLOSY", true},     {"GLOSIER", true},  {"GLOSIES", true},  {"SNIT", true},    {"SNITTY", true},
      {"SNITTING", true},  {"SNITTIES", true}, {"KRACS", true},    {"QUAZZ", true},   {"BIGQUAZZER", true},
      {"BEAVER", false},   {"BEAVERS", false}, {"GLIMPER", false}, {"WUNT", false},   {"WUNTS", false},
      {"SQUAZZLE", false}, {"SNITTER", false}, {"KRACED", false},  {"BAIT", false},   {"ALLIGATOR", false},
      {"PLON", false},     {"FASH", false},    {"ZOR", false},
  };
  for (const auto& c : cases) EXPECT_EQ(filter.IsExcluded(c.word), c.excluded) << c.word;
}

TEST(WordFilter, InflectionsFollowTheSpellingRules) {
  auto has = [](const std::string& base, const std::string& form) {
    return WordFilter::Inflections(base).count(form) > 0;
  };
  // Sibilants take -es only; so a base that is already a plural does not reach another word.
  EXPECT_TRUE(has("PISS", "PISSES"));
  EXPECT_FALSE(has("ASSES", "ASSESS"));
  EXPECT_FALSE(has("ASSES", "ASSESSED"));
  // A final e drops before a vowel; a final y turns into i.
  EXPECT_TRUE(has("RAPE", "RAPING"));
  EXPECT_TRUE(has("RAPE", "RAPED"));
  EXPECT_TRUE(has("HORNY", "HORNIEST"));
  EXPECT_TRUE(has("HORNY", "HORNINESS"));
  // Short one-syllable words double their consonant, but not before -er.
  EXPECT_TRUE(has("SLUT", "SLUTTY"));
  EXPECT_TRUE(has("TIT", "TITTIES"));
  EXPECT_FALSE(has("TIT", "TITTER"));
  EXPECT_FALSE(has("SHAT", "SHATTER"));
  // Two syllables, so the final R is not doubled.
  EXPECT_FALSE(has("BUGGER", "BUGGERRED"));
  // A final c would need a k.
  EXPECT_TRUE(has("SPIC", "SPICS"));
  EXPECT_FALSE(has("SPIC", "SPICED"));
  EXPECT_FALSE(has("SPIC", "SPICY"));
}

TEST(WordFilter, DamagedFilesFailWithFileAndLine) {
  WordFilter filter;
  std::string error;
  EXPECT_FALSE(filter.AddRated("good\t1\nno rating\n", "rated.txt", &error));
  EXPECT_EQ(error, "rated.txt:2: expected \"word<TAB>rating\"");
  EXPECT_FALSE(filter.AddWords("FINE\n\nWELL ODD-ONE\n", "ours.txt", &error));
  EXPECT_EQ(error, "ours.txt:3: \"ODD-ONE\" is not a plain word");
  EXPECT_FALSE(filter.AddStems("ABC\n", "stems.txt", &error));
  EXPECT_EQ(error, "stems.txt:1: \"ABC\" is not a run of 4 letters or more");

  qmtest::TempDir dir;
  // The folder is new and holds no lists, so Load fails on a file it cannot find.
  EXPECT_FALSE(filter.Load(dir.Path().string(), &error));
  EXPECT_NE(error.find("cuss.txt: cannot read the file"), std::string::npos) << error;
}

TEST(WordList, KeepsPlainDictionaryWordsAndThemeWordsLessTheExcluded) {
  const WordFilter filter = SmallFilter();
  // OX is too short, the word with an accent is not made of plain letters, and ZORBING falls to
  // the filter. The carriage return after the first dog is dropped, and the second dog adds no
  // second line.
  const std::string dictionary = "cat\nCat\ncat's\nox\ncafé\ndog\r\nzorbing\nbeaver\ndog\n";
  std::vector<LevelTheme> themes(1);
  // Theme words pass through the filter as well: TRUBE goes, while EMU and ANT come in although
  // the dictionary lacks them.
  themes[0].words = {"EMU", "TRUBE", "ANT"};
  EXPECT_EQ(BuildWordList(dictionary, themes, filter), "ANT\nBEAVER\nCAT\nDOG\nEMU\n");
}

TEST(WordList, CheckNamesWhatIsWrong) {
  const WordFilter filter = SmallFilter();
  StackBinaryLevelsData levels;
  StackBinaryLevelData record;
  // These answers must be in each list, so the cases below keep CAT and EMU except the last, which
  // leaves out EMU to get its message.
  record.answers = {"CAT", "EMU"};
  levels.levelsData.Set("1", record);
  struct Case {
    const char* list;
    const char* problem;
  };
  const Case cases[] = {
      {"CAT\nDOG\nEMU\n", ""},
      {"CAT\nDOG\nEMU", "the last line does not end in a line break"},
      {"CAT\nDOG\nDOG\nEMU\n", "line 3: \"DOG\" is out of order or repeated"},
      {"CAT\ndog\nEMU\n", "line 2: \"dog\" is not a word of 3 or more letters A to Z"},
      {"CAT\nEMU\nOX\n", "line 3: \"OX\" is not a word of 3 or more letters A to Z"},
      {"CAT\nEMU\nVONKS\nZORB\n", "2 excluded word(s) in the list: VONKS, ZORB"},
      {"CAT\nDOG\n", "level 1: the answer \"EMU\" is not in the list"},
  };
  for (const auto& c : cases) EXPECT_EQ(CheckWordList(c.list, filter, levels), c.problem) << c.list;
}

}  // namespace
