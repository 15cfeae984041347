#include "data/words_dfa.h"

#include <gtest/gtest.h>

#include "data/word_set.h"

namespace {

struct Step {
  char16_t c;
  bool matched;
  bool isLast;
};

struct WalkCase {
  const char* name;
  std::vector<std::string> words;
  std::u16string input;
  std::vector<Step> expected;
};

TEST(WordsDFA, WalkTable) {
  const std::vector<WalkCase> cases = {
      {"prefix words report twice", {"CAR", "CART"}, u"CART",
       {{u'C', true, false}, {u'A', true, false}, {u'R', true, true}, {u'T', true, true}}},
      {"beyond max depth fails although the trie goes on", {"CAT"}, u"CATS",
       {{u'C', true, false}, {u'A', true, false}, {u'T', true, true}, {u'S', false, false}}},
      {"a miss kills the walk", {"CAT", "COT"}, u"CXT", {{u'C', true, false}, {u'X', false, false}, {u'T', false, false}}},
      {"empty list never matches", {}, u"A", {{u'A', false, false}}},
      {"a word added twice changes nothing", {"AB", "AB"}, u"AB", {{u'A', true, false}, {u'B', true, true}}},
      {"exact case", {"Cat"}, u"CAT", {{u'C', true, false}, {u'A', false, false}}},
  };
  for (const auto& c : cases) {
    WordsDFA dfa(c.words);
    dfa.Reset();
    for (size_t i = 0; i < c.expected.size(); ++i) {
      auto r = dfa.MatchChar(c.input[i]);
      EXPECT_EQ(r.matched, c.expected[i].matched) << c.name << " step " << i;
      EXPECT_EQ(r.isLast, c.expected[i].isLast) << c.name << " step " << i;
    }
    EXPECT_EQ(dfa.CurrentDepth(), static_cast<int>(c.expected.size())) << c.name << ": depth counts every step";
  }
}

TEST(WordsDFA, MaxDepthAndReset) {
  WordsDFA empty(std::vector<std::string>{});
  EXPECT_EQ(empty.MaxDepth(), 0);

  WordsDFA dfa(std::vector<std::string>{"SEA", "SEASON", "TO"});
  EXPECT_EQ(dfa.MaxDepth(), 6);
  dfa.Reset();
  EXPECT_FALSE(dfa.MatchChar(u'X').matched);
  dfa.Reset();
  EXPECT_TRUE(dfa.MatchChar(u'T').matched);
  EXPECT_TRUE(dfa.MatchChar(u'O').isLast);
}

TEST(WordsDFA, FoundWordNeedsAWholeWord) {
  WordsDFA dfa(std::vector<std::string>{"CAR", "CART"});
  EXPECT_TRUE(dfa.FoundWord(u"CAR"));
  EXPECT_TRUE(dfa.FoundWord(u"CART"));
  EXPECT_FALSE(dfa.FoundWord(u"CA"));
  EXPECT_FALSE(dfa.FoundWord(u"CARTS"));
  EXPECT_FALSE(dfa.FoundWord(u""));
}

TEST(WordSet, LinesEndAtAnyBreakAndKeepTheirBlanks) {
  WordSet set("apple\r\nbanana\rcherry\ndate \n\nfig");
  EXPECT_TRUE(set.HasWord("apple"));
  EXPECT_TRUE(set.HasWord("banana"));
  EXPECT_TRUE(set.HasWord("cherry"));
  EXPECT_TRUE(set.HasWord("date "));
  EXPECT_FALSE(set.HasWord("date"));
  EXPECT_TRUE(set.HasWord("fig"));
  EXPECT_FALSE(set.HasWord("Apple"));
  EXPECT_FALSE(set.HasWord("apple\r"));
  EXPECT_EQ(set.Count(), 6u);  // the blank line counts as the empty word
}

}  // namespace
