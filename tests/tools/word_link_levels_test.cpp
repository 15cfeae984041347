// The Cross and Connect levels: the generator, the level check and the shipped files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>

#include "engine/storage.h"
#include "modes/wordlink/rules/word_link_levels.h"
#include "support/core_scene_test.h"
#include "word_link_builder.h"
#include "word_link_check.h"

namespace {

using Json = Nivra::Json;

// The repository's words, as the generator reads them.
struct Content {
  // Builds the answer words last, because they are drawn from the filter, the word list, the
  // themes and the common words. EXPECT is used since a constructor cannot hold the ASSERT macros,
  // which return from the function.
  Content() {
    std::string error;
    EXPECT_TRUE(filter.Load(QM_SOURCE_DIR "/content/words/excluded", &error)) << error;
    wordList = ReadWordList(*engine::ReadFile(QM_SOURCE_DIR "/content/words/wordlist.txt"));
    std::vector<LevelTheme> themes;
    EXPECT_TRUE(ParseThemes(*engine::ReadFile(QM_SOURCE_DIR "/content/levels/themes.txt"), "themes", themes, &error))
        << error;
    common = CommonWords(*engine::ReadFile(QM_WORDLINK_DICT));
    words = WordLinkAnswerWords(wordList, themes, filter, common);
  }
  WordFilter filter;
  std::set<std::string> wordList;
  std::set<std::string> common;
  std::vector<std::string> words;
};

// Puts shared state back around each test: the levels held by WordLinkLevels are reset before and
// after, and the assets path found at the start is restored. Without this, levels or a path set by
// one test would reach the next.
class WordLinkLevelsTest : public qmtest::CoreSceneTest {
 protected:
  WordLinkLevelsTest() : saved_(engine::Storage::StreamingAssetsPath()) { WordLinkLevels::Reset(); }
  ~WordLinkLevelsTest() override {
    WordLinkLevels::Reset();
    engine::Storage::SetStreamingAssetsPath(saved_);
  }
  std::filesystem::path saved_;
};

TEST_F(WordLinkLevelsTest, ShippedLevelsAllPlayAndAskOnlyForListedWords) {
  // The path must be set before the first level is asked for, so that the counts and checks below
  // work on the shipped files.
  engine::Storage::SetStreamingAssetsPath(QM_ASSETS_DIR);
  const Content content;
  for (PuzzleType type : {PuzzleType::MainCross, PuzzleType::MainConnect}) {
    EXPECT_EQ(WordLinkLevels::LevelCount(type), 60) << static_cast<int>(type);
    EXPECT_EQ(CheckWordLinkLevels(type, content.wordList, content.filter, content.common), "")
        << static_cast<int>(type);
  }
}

// The parts of one level the tests look at.
struct Level {
  std::string letters;
  std::vector<std::string> words;
  int coins = 0;
  bool coinOnFullWord = false;
};

// Reads both answer forms, x:y:v:word:coin of Cross and word:coin of Connect. The last colon cuts
// off the coin, and the word is what follows the last colon before it: "0:0:1:COT:1" leaves
// "0:0:1:COT" and then "COT". For "COT:1" the head has no colon, so rfind gives npos, npos + 1
// wraps to 0 and the whole head is the word.
Level Read(const Json& json) {
  Level level{json["letters"].get<std::string>(), {}, 0, false};
  for (const auto& a : json["answers"]) {
    const std::string text = a.get<std::string>();
    const auto last = text.rfind(':');
    const std::string head = text.substr(0, last);
    const std::string word = head.substr(head.rfind(':') + 1);
    level.words.push_back(word);
    // Any coin field other than "0" counts as a coin.
    if (text.substr(last + 1) != "0") {
      ++level.coins;
      // An answer as long as the wheel uses every letter; one coin on such a word is enough to set
      // the flag.
      level.coinOnFullWord |= word.size() == level.letters.size();
    }
  }
  return level;
}

TEST_F(WordLinkLevelsTest, GeneratedLevelsRiseGentlyAndComeOutTheSameEachTime) {
  const Content content;
  // Ties a puzzle type to its own builder and shape function, so that one loop body can hold both
  // modes to the same rules.
  struct Mode {
    PuzzleType type;
    decltype(&BuildCrossLevels) build;
    decltype(&CrossLevelShape) shape;
  };
  for (const Mode& mode : {Mode{PuzzleType::MainCross, BuildCrossLevels, CrossLevelShape},
                           Mode{PuzzleType::MainConnect, BuildConnectLevels, ConnectLevelShape}}) {
    SCOPED_TRACE(static_cast<int>(mode.type));
    WordLinkPlan plan;
    std::vector<Json> levels, again;
    std::string error;
    ASSERT_TRUE(mode.build(content.words, plan, levels, &error)) << error;
    // A second run with the same words and plan must give equal levels, so nothing in the builder
    // may depend on chance that differs between runs.
    ASSERT_TRUE(mode.build(content.words, plan, again, &error)) << error;
    EXPECT_EQ(levels, again);
    ASSERT_EQ(levels.size(), 60u);
    // The check takes only the puzzle type and reads the levels from WordLinkLevels, so the
    // generated ones must be put there first.
    WordLinkLevels::SetLevels(mode.type, levels);
    EXPECT_EQ(CheckWordLinkLevels(mode.type, content.wordList, content.filter, content.common), "");

    std::set<std::string> wheels;
    std::map<std::string, int> answerLevels;
    int previousAnswers = 0, coinLevels = 0;
    for (int n = 1; n <= 60; ++n) {
      // Levels are numbered from 1, the vector from 0.
      const Level level = Read(levels[static_cast<std::size_t>(n - 1)]);
      const WordLinkShape shape = mode.shape(n, 60);
      // The number of answers must match the shape exactly and may not fall from one level to the
      // next, while the wheel may be one letter larger or smaller than planned.
      EXPECT_EQ(static_cast<int>(level.words.size()), shape.answers) << n;
      EXPECT_GE(shape.answers, previousAnswers) << n;
      previousAnswers = shape.answers;
      EXPECT_LE(std::abs(static_cast<int>(level.letters.size()) - shape.letters), 1) << n;
      // Sorting makes wheels with the same letters equal: CATO and TOCA both become ACOT, and the
      // second insert would fail.
      std::string wheel = level.letters;
      std::sort(wheel.begin(), wheel.end());
      EXPECT_TRUE(wheels.insert(wheel).second) << "level " << n << " repeats a wheel";
      // Some answer takes every letter, so no wheel letter is a decoy.
      EXPECT_TRUE(std::any_of(level.words.begin(), level.words.end(), [&](const std::string& w) {
        return w.size() == level.letters.size();
      })) << n;
      EXPECT_LE(level.coins, 1) << n;
      EXPECT_FALSE(level.coinOnFullWord) << n;
      if (n <= 2) EXPECT_EQ(level.coins, 0) << "the first levels only teach spelling";
      for (const auto& w : level.words) {
        EXPECT_TRUE(content.common.count(w)) << w << " is a name";
        // The increment comes first, so the count includes this level; a word seen for the first
        // time starts from 0 and gives 1.
        EXPECT_LE(++answerLevels[w], WORD_LINK_MAX_REPEATS) << w;
      }
      coinLevels += level.coins;
    }
    EXPECT_EQ(Read(levels[0]).letters.size(), 3u);
    EXPECT_EQ(Read(levels[0]).words.size(), 2u);
    EXPECT_EQ(Read(levels[59]).letters.size(), 7u);
    // A level holds one coin at most, so this sum is also the number of levels with a coin: 16 to
    // 44 of the 60 pass.
    EXPECT_GT(coinLevels, 15);
    EXPECT_LT(coinLevels, 45);
  }
}

TEST_F(WordLinkLevelsTest, TooFewWordsFailNamingTheLevel) {
  std::vector<Json> levels;
  std::string error;
  WordLinkPlan plan;
  plan.count = 3;
  // The three words are anagrams, so they share one wheel. Level 1 uses it up, and level 2 has
  // none left, although the plan asks for three levels.
  EXPECT_FALSE(BuildConnectLevels({"ART", "RAT", "TAR"}, plan, levels, &error));
  EXPECT_EQ(error, "level 2: no unused wheel spells 2 answers");
}

TEST_F(WordLinkLevelsTest, CheckNamesWhatWouldSpoilALevel) {
  WordFilter filter;
  std::string error;
  ASSERT_TRUE(filter.AddWords("ZORB\n", "ours", &error)) << error;
  const std::set<std::string> list = {"CAT", "COT", "TOE", "ACT", "TAC", "ZORB",
                                      "BOZ", "ORB", "REX", "TEA", "EAT", "ATE"};
  // The dictionary gives "Rex" only as a name.
  const std::set<std::string> common = CommonWords("act\ncat\ncot\ntoe\norb\nzorb\nRex\nRex's\ntea\neat\nate\n");
  // Writes a grid level. An answer is x:y:v:word:coin, where v is 0 for across and 1 for down, so
  // "0:0:1:COT:1" runs down from the top left corner and carries a coin.
  auto cross = [](std::string letters, int w, int h, std::vector<std::string> answers) {
    return Json{{"letters", letters}, {"w", w}, {"h", h}, {"answers", answers}};
  };
  auto connect = [](std::string letters, std::vector<std::string> answers) {
    return Json{{"letters", letters}, {"answers", answers}};
  };
  // C A T
  // O
  // T
  const Json good = cross("CATO", 3, 3, {"0:0:0:CAT:0", "0:0:1:COT:1"});
  // The expected problem is the full message, and an empty one means the levels pass.
  struct Case {
    PuzzleType type;
    std::vector<Json> levels;
    std::string problem;
  };
  // Each faulty case is built to reach its own message. COT down from (1, 0) meets the A of CAT
  // and reads AOT; in a grid two rows high it does not fit. In the 7 by 1 grid column 3 is empty
  // and parts the two words. ZORB is in the word list, so only the filter can reject it. TOCA
  // changes order and coin, yet its answers are the same as before. TEA comes four times, but each
  // time in a different set of answers, so the repeat limit is what fails.
  const Case cases[] = {
      {PuzzleType::MainCross, {good}, ""},
      {PuzzleType::MainConnect, {connect("CATO", {"CAT:0", "COT:1"})}, ""},
      {PuzzleType::MainCross, {}, "no levels"},
      {PuzzleType::MainCross,
       {cross("CATO", 3, 3, {"0:0:0:CAT:0", "0:0:1:COT"})},
       "level 1: answer \"0:0:1:COT\" is not x:y:v:word:coin"},
      {PuzzleType::MainCross,
       {cross("CATO", 3, 3, {"0:0:0:CAT:0", "1:0:1:COT:0"})},
       "level 1: the answer \"COT\" reads \"AOT\" off its cells"},
      {PuzzleType::MainCross,
       {cross("CATO", 3, 3, {"0:0:0:CAT:0", "1:0:1:COT:0", "1:0:0:COT:0"})},
       "level 1: the answer \"COT\" is there twice"},
      {PuzzleType::MainCross,
       {cross("CATO", 3, 2, {"0:0:0:CAT:0", "0:0:1:COT:0"})},
       "level 1: the grid does not build"},
      // T O E beside C A T: the columns CT, AO, TE read as words.
      {PuzzleType::MainCross,
       {cross("CATOE", 3, 2, {"0:0:0:CAT:0", "0:1:0:TOE:0"})},
       "level 1: the letters at (0, 0) down are no answer"},
      {PuzzleType::MainCross,
       {cross("CATOE", 7, 1, {"0:0:0:CAT:0", "4:0:0:TOE:0"})},
       "level 1: the grid falls apart into pieces"},
      {PuzzleType::MainCross,
       {cross("CAT", 3, 3, {"0:0:0:CAT:0", "0:0:1:COT:0"})},
       "level 1: the wheel \"CAT\" cannot spell \"COT\""},
      {PuzzleType::MainConnect,
       {connect("CAT", {"CAT:0", "CATS:0"})},
       "level 1: the answer \"CATS\" is not in the word list"},
      {PuzzleType::MainConnect, {connect("cat", {"CAT:0"})}, "level 1: the wheel \"cat\" is not 1 to 8 letters A to Z"},
      {PuzzleType::MainConnect,
       {connect("ZORB", {"ORB:0", "ZORB:0"})},
       "level 1: the answer \"ZORB\" is an excluded word"},
      {PuzzleType::MainConnect,
       {connect("CATO", {"CAT:0", "COT:0"}), connect("TOCA", {"COT:0", "CAT:1"})},
       "level 2: the same answers as level 1"},
      {PuzzleType::MainConnect, {connect("REX", {"REX:0"})}, "level 1: the answer \"REX\" is a name or no common word"},
      {PuzzleType::MainConnect,
       {connect("TEA", {"TEA:0"}), connect("EAT", {"EAT:0", "TEA:0"}), connect("ATE", {"ATE:0", "TEA:0"}),
        connect("TAE", {"TEA:0", "EAT:0", "ATE:0"})},
       "level 4: \"TEA\" answers more than 3 levels"},
  };
  for (const Case& c : cases) {
    // Replaces the levels of the case before, also when the new list is empty, so no case sees
    // what another left behind.
    WordLinkLevels::SetLevels(c.type, c.levels);
    EXPECT_EQ(CheckWordLinkLevels(c.type, list, filter, common), c.problem);
  }
}

}  // namespace
