#include "modes/spell/rules/letter_list.h"

#include <gtest/gtest.h>

namespace {

std::vector<LetterPtr> Make(const std::string& text) {
  LetterList list;
  list.SetContent(text);
  return list.Letters();
}

TEST(LetterList, ContentIndexesAndRemoval) {
  LetterList list;
  EXPECT_EQ(list.PushLetter(u'C'), 0);
  EXPECT_EQ(list.PushLetter(nullptr), 1);
  EXPECT_EQ(list.PushLetter(std::make_shared<Letter>(u'T')), 2);
  EXPECT_EQ(list.Content(), "C_T");
  EXPECT_EQ(list.GetLetter(2)->ch, u'T');
  EXPECT_EQ(list.GetLetter(3), nullptr);
  EXPECT_EQ(list.GetLetter(-1), nullptr);

  EXPECT_TRUE(list.RemoveLetter(list.GetLetter(0)));
  EXPECT_FALSE(list.RemoveLetter(std::make_shared<Letter>(u'T')));
  EXPECT_EQ(list.Content(), "_T");

  list.SetLetters(nullptr);
  EXPECT_EQ(list.Content(), "_T");
  list.SetContent("");
  EXPECT_TRUE(list.Letters().empty());
}

TEST(LetterList, ExclusionKeepsOneLetterPerSubsetLetterAndTakesTheRestOut) {
  LetterList list;
  list.SetContent("AABC");
  const std::vector<LetterPtr> all = list.Letters();
  // The subset's A protects the first A only; B is protected; the second A and C may go.
  const std::vector<LetterPtr> taken = list.Exclude(Make("AB"), 10);
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_EQ(list.Content(), "AB");
  EXPECT_EQ(list.Letters()[0], all[0]);

  LetterList listed;
  listed.SetContent("AABC");
  const std::vector<LetterPtr> own = listed.Letters();
  // Listed objects go only when unprotected and still there; a foreign letter of the same char does not.
  const std::vector<LetterPtr> out =
      listed.Exclude(Make("A"), {own[0], own[3], std::make_shared<Letter>(u'B'), own[3]});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], own[3]);
  EXPECT_EQ(listed.Content(), "AAB");
}

}  // namespace
