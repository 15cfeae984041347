#include "data/word_set.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WordSet, LinesAreWordsExactlyAsWritten) {
  // LF, CR and CRLF endings; a blank line; trailing blanks; a repeated word; no final newline.
  const WordSet set("CAT\nDOG\r\nEMU\rcat \n\nFOX\nCAT\nGNU");
  for (const char* word : {"CAT", "DOG", "EMU", "cat ", "", "FOX", "GNU"}) EXPECT_TRUE(set.HasWord(word)) << word;
  for (const char* word : {"cat", "DOG\r", "EMU\rcat", "CA", "CATS", "GN", "GNUX"})
    EXPECT_FALSE(set.HasWord(word)) << word;
  EXPECT_EQ(set.Count(), 7u);

  EXPECT_FALSE(WordSet().HasWord(""));
  EXPECT_FALSE(WordSet("").HasWord(""));
  EXPECT_EQ(WordSet("A\n").Count(), 1u);  // a final line feed ends the last word, it adds none
}

TEST(WordSet, LargeListFindsEveryWordAndNothingElse) {
  std::string text;
  for (int i = 0; i < 50000; ++i) text += "W" + std::to_string(i * 7) + "\n";
  const WordSet set(text);
  EXPECT_EQ(set.Count(), 50000u);
  for (int i = 0; i < 50000; ++i) ASSERT_TRUE(set.HasWord("W" + std::to_string(i * 7))) << i;
  int misses = 0;
  for (int i = 0; i < 50000 * 7; ++i)
    if (i % 7 != 0 && set.HasWord("W" + std::to_string(i))) ++misses;
  EXPECT_EQ(misses, 0);
  // One copy of the text and a table of 8-byte places, at most four per word (a power of two, at
  // most half full): less than the nodes alone of a hash set of strings (a string and two
  // pointers each, before its buckets and any long word's own buffer).
  EXPECT_LE(set.HeapBytes(), text.size() + 1 + set.Count() * 4 * 8);
  EXPECT_LT(set.HeapBytes(), set.Count() * (sizeof(std::string) + 2 * sizeof(void*)));
}

}  // namespace
