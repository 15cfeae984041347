/*
 * Checks that a word trie gives the right answer however it is read. A table of cases calls Reset
 * and then feeds MatchChar one letter at a time, on an unsealed trie and again after Seal, with
 * the same results expected. Further tests take single steps from the root, look up whole words
 * and follow node handles down from RootNode. The last test leaves the trie and checks how WordSet
 * splits a text into lines.
 */
#include "data/words_dfa.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/word_set.h"

namespace {

struct Step {
  char16_t c;
  bool matched;
  bool isLast;
};

// The walk takes one step per entry of expected, reading input at the same index, so input needs
// at least as many letters as expected has entries.
struct WalkCase {
  const char* name;
  std::vector<std::string> words;
  std::u16string input;
  std::vector<Step> expected;
};

TEST(WordsDFA, WalkTable) {
  const std::vector<WalkCase> cases = {
      {"prefix words report twice",
       {"CAR", "CART"},
       u"CART",
       {{u'C', true, false}, {u'A', true, false}, {u'R', true, true}, {u'T', true, true}}},
      {"beyond max depth fails although the trie goes on",
       {"CAT"},
       u"CATS",
       {{u'C', true, false}, {u'A', true, false}, {u'T', true, true}, {u'S', false, false}}},
      {"a miss kills the walk",
       {"CAT", "COT"},
       u"CXT",
       {{u'C', true, false}, {u'X', false, false}, {u'T', false, false}}},
      {"empty list never matches", {}, u"A", {{u'A', false, false}}},
      {"a word added twice changes nothing", {"AB", "AB"}, u"AB", {{u'A', true, false}, {u'B', true, true}}},
      {"exact case", {"Cat"}, u"CAT", {{u'C', true, false}, {u'A', false, false}}},
      {"letters beyond ASCII",
       {"\u00c9T\u00c9", "\u4e2d\u6587"},
       u"\u4e2d\u6587\u00c9",
       {{u'\u4e2d', true, false}, {u'\u6587', true, true}, {u'\u00c9', false, false}}},
  };
  // The same walks by the children and, sealed, by the table.
  for (bool sealed : {false, true}) {
    for (const auto& c : cases) {
      WordsDFA dfa(c.words);
      if (sealed) dfa.Seal();
      dfa.Reset();
      for (size_t i = 0; i < c.expected.size(); ++i) {
        auto r = dfa.MatchChar(c.input[i]);
        EXPECT_EQ(r.matched, c.expected[i].matched) << c.name << " step " << i << " sealed " << sealed;
        EXPECT_EQ(r.isLast, c.expected[i].isLast) << c.name << " step " << i << " sealed " << sealed;
      }
      // Misses count too: CXT fails at its second letter, yet the depth after three steps is 3.
      EXPECT_EQ(dfa.CurrentDepth(), static_cast<int>(c.expected.size())) << c.name << ": depth counts every step";
    }
  }
}

TEST(WordsDFA, SealedWalksAgreeWithTheChildrenAndAWordAddedLaterCounts) {
  // Far more distinct letters than a table is kept for: the sealed trie walks by its children.
  std::vector<std::u16string> many;
  // Gives 1200 two-letter words with different first letters and a shared A, 1201 distinct letters
  // in all. The word starting with c sits at position c - 0x4e00.
  for (char16_t c = 0x4e00; c < 0x4e00 + 1200; ++c) many.push_back(std::u16string{c, u'A'});
  WordsDFA big(many);
  big.Seal();
  for (char16_t c : {char16_t{0x4e00}, static_cast<char16_t>(0x4e00 + 1199)}) {
    const int first = big.Step(WordsDFA::Root(), c);
    ASSERT_NE(first, WordsDFA::NO_NODE);
    // WordAt returns the word's position in the list: 0 for the first letter tried, 1199 for the
    // last.
    EXPECT_EQ(big.WordAt(big.Step(first, u'A')), c - 0x4e00);
  }
  // A is a letter of this trie, but only in second place, so no step leads to it from the root.
  EXPECT_EQ(big.Step(WordsDFA::Root(), u'A'), WordsDFA::NO_NODE);

  WordsDFA dfa(std::vector<std::string>{"CAR"});
  dfa.Seal();
  // CAR holds position 0, so the added word gets 1.
  EXPECT_EQ(dfa.AddWord(u"CART"), 1);
  EXPECT_TRUE(dfa.FoundWord(u"CART")) << "a word added after sealing";
  dfa.Seal();
  EXPECT_TRUE(dfa.FoundWord(u"CART"));
  EXPECT_TRUE(dfa.FoundWord(u"CAR"));
}

TEST(WordsDFA, MaxDepthAndReset) {
  WordsDFA empty(std::vector<std::string>{});
  EXPECT_EQ(empty.MaxDepth(), 0);

  WordsDFA dfa(std::vector<std::string>{"SEA", "SEASON", "TO"});
  EXPECT_EQ(dfa.MaxDepth(), 6);
  dfa.Reset();
  EXPECT_FALSE(dfa.MatchChar(u'X').matched);
  // A miss lasts until Reset; without this call the T below would fail as well.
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

// The nodes as the rest of the code reads them: children in descending order of their letters,
// the end of a word marked once however often or in whatever order the words come.
TEST(WordsDFA, NodesKeepTheirChildrenInDescendingOrder) {
  // COT comes after CAT, so O must go in front of the A already there; T and R arrive in
  // descending order.
  WordsDFA dfa(std::vector<std::string>{"CAT", "CAR", "COT", "CA", "CAT", "BE"});
  WordsDFA::CharNode root = dfa.RootNode();
  EXPECT_EQ(root.value(), u'_');
  // Joins the letters in stored order, so comparing the string checks the order as well as the
  // set.
  auto letters = [](const WordsDFA::CharNode& node) {
    std::u16string out;
    for (const WordsDFA::CharNode& child : node.subNodes()) out += child.value();
    return out;
  };
  EXPECT_EQ(letters(root), u"CB");
  const WordsDFA::CharNode c = root.FindSubNode(u'C');
  ASSERT_TRUE(c.IsValid());
  EXPECT_EQ(letters(c), u"OA");
  const WordsDFA::CharNode a = c.FindSubNode(u'A');
  EXPECT_TRUE(a.IsLast()) << "CA came after CAT and CAR";
  EXPECT_EQ(letters(a), u"TR");
  EXPECT_FALSE(c.IsLast());
  EXPECT_FALSE(root.FindSubNode(u'A').IsValid());
  EXPECT_FALSE(c.FindSubNode(u'B').IsValid()) << "a letter below every child";

  // AddSubNode keeps an end mark that is already there and only adds one.
  WordsDFA::CharNode again = dfa.RootNode().FindSubNode(u'C').AddSubNode(u'A', false);
  // An equal index shows that the existing node came back and no second A was made.
  EXPECT_EQ(again.Index(), a.Index());
  EXPECT_TRUE(again.IsLast());
  EXPECT_TRUE(dfa.FoundWord(u"CA"));
  EXPECT_FALSE(dfa.FoundWord(u"CO"));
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
