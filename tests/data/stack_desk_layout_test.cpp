/*
 * Checks how StackDeskLayout lays answers out as columns of letter tiles, reshuffles a desk in
 * play and helps with hints and remaining answers. Some tests script the random draws to fix the
 * exact order in which they are made; others run many seeds and check rules that must hold for
 * each desk. Letters are compared as multisets and tiles by address, so a lost, doubled or
 * replaced tile shows up. The last test joins the operations into whole games.
 */
#include "data/stack_desk_layout.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/game_utils.h"
#include "desk_fixture.h"
#include "scripted_random.h"
#include "support/log_recorder.h"

namespace {

using Desk = StackPuzzleDeskData;
using qmtest::Columns;
using qmtest::FillDesk;

// A multiset keeps repeats, so a desk that lost one of two equal letters does not compare equal.
std::multiset<char16_t> DeskLetters(const Desk& desk) {
  std::multiset<char16_t> out;
  for (const auto& col : desk.GetStackList())
    for (const auto& tile : col) out.insert(tile->Char);
  return out;
}

// Words are split into UTF-16 units, the same type a tile's letter has, so both sides can be
// compared directly.
std::multiset<char16_t> Letters(const std::vector<std::string>& words) {
  std::multiset<char16_t> out;
  for (const auto& w : words)
    for (char16_t c : ToLetterUnits(w)) out.insert(c);
  return out;
}

// Sorted addresses make two desks comparable whatever the places of their tiles. A new tile with
// the same letter counts as different, which comparing letters would not notice.
std::vector<const LetterBlock*> TileObjects(const Desk& desk) {
  std::vector<const LetterBlock*> out;
  for (const auto& col : desk.GetStackList())
    for (const auto& tile : col) out.push_back(tile.get());
  std::sort(out.begin(), out.end());
  return out;
}

// Two generators take part in a layout, and both must be seeded for a desk to come out the same
// again.
void Seed(std::uint32_t seed) {
  engine::Random::InitState(seed);
  GameUtils::Random().Seed(seed);
}

TEST(StackDeskLayout, FreeGroupSizes) {
  struct Case {
    int count, freeNum;
    size_t freeSize;
  };
  // All rows agree with freeNum - 1 held between 1 and count: 4 gives 3, 9 with three answers
  // gives 3, and 0 gives 1. INT32_MIN is there because subtracting 1 from it does not fit in an
  // int.
  const std::vector<Case> cases = {{6, 0, 1}, {6, 1, 1}, {6, 2, 1},         {6, 4, 3},
                                   {3, 9, 3}, {1, 4, 1}, {6, INT32_MIN, 1}, {6, INT32_MAX, 6}};
  for (const auto& c : cases) {
    for (std::uint32_t seed = 0; seed < 5; ++seed) {
      GameUtils::Random().Seed(seed);
      auto order = StackDeskLayout::SplitAnswers(c.count, c.freeNum);
      ASSERT_EQ(order.freeGroup.size(), c.freeSize) << c.count << "/" << c.freeNum;
      EXPECT_EQ(order.freeGroup.back(), 0) << "the first answer is free and laid last";
      // Both groups put together and sorted must give 0 to count - 1, so each answer is in one
      // group and in one only.
      std::vector<int> all = order.ordinary;
      all.insert(all.end(), order.freeGroup.begin(), order.freeGroup.end());
      std::sort(all.begin(), all.end());
      for (int i = 0; i < c.count; ++i) EXPECT_EQ(all[i], i);
    }
  }
  EXPECT_TRUE(StackDeskLayout::SplitAnswers(0, 4).freeGroup.empty());
}

TEST(StackDeskLayout, DrawOrderPerAnswer) {
  // A flag of 1 lets an answer be laid in reverse, and 0 fixes its direction.
  const StackDeskLayout::ReverseMap reversible{{"CAT", 1}};
  const StackDeskLayout::ReverseMap fixed{{"CAT", 0}};
  {
    qmtest::ScriptedRandom random;
    // Three draws are queued in the order they are used: 0.9 for the direction, 0 for the
    // candidate and 30 for the reverse chance of 40.
    random.Floats({0.9f}).Ints({0, 30});
    Desk desk;
    StackDeskLayout(desk, 40, 0, reversible).LayOutLevel(5, {"CAT"}, 0);
    EXPECT_EQ(random.Trace(), "f i0-1 i0-100") << "direction, candidate, then reverse";
    EXPECT_EQ(Columns(desk), std::vector<std::string>{"CAT"}) << "drew 30 < 40: the free answer reads upward";
  }
  {
    qmtest::ScriptedRandom random;
    Desk desk;
    StackDeskLayout(desk, 100, 100, fixed).LayOutLevel(5, {"CAT"}, 0);
    EXPECT_EQ(random.Trace(), "f i0-1") << "no reverse draw for a fixed answer";
    // Columns lists tiles from the bottom up, so TAC is CAT read downward. Even a chance of 100
    // does not turn a fixed answer.
    EXPECT_EQ(Columns(desk), std::vector<std::string>{"TAC"});
  }
  {
    // Ordinary "HOUSE" first (vertical budget 1, horizontal 1): a low direction draw goes across.
    qmtest::ScriptedRandom random;
    random.Floats({0.2f});
    Desk desk;
    StackDeskLayout(desk, 0, 0, fixed).LayOutLevel(5, {"CAT", "HOUSE"}, 0);
    // Only the start of the trace is compared, because the draws for CAT, which is laid after
    // HOUSE, follow it.
    EXPECT_EQ(random.Trace().substr(0, 6), "f i0-1");
    EXPECT_EQ(desk.Cols(), 5);
    EXPECT_EQ(desk.GetWord({Desk::AnswerDir::LeftToRight, 0, 0, 5}).size(), 5u);
  }
}

// The drawing of a laid-out desk gives its answers away: only a detail line (QM_LOG=debug).
TEST(StackDeskLayout, TheLaidOutDeskIsDrawnToTheLogOnlyAsADetailLine) {
  // The filter applies to the whole process, so it is kept here and put back at the end of the
  // test.
  const engine::LogLevel filter = engine::Log::Filter();
  for (engine::LogLevel level : {engine::LogLevel::Info, engine::LogLevel::Debug}) {
    engine::Log::SetFilter(level);
    qmtest::LogRecorder log;
    Desk desk;
    StackDeskLayout(desk, 0, 0, {}).LayOutLevel(4, {"CAT", "DOG"}, 0);
    std::vector<std::pair<engine::LogLevel, std::string>> drawings;
    for (const auto& line : log.Lines()) {
      if (line.second.find("[StackDesk]") != std::string::npos) drawings.push_back(line);
    }
    if (level == engine::LogLevel::Info) {
      EXPECT_TRUE(drawings.empty()) << "the desk is drawn on a player's console";
    } else {
      ASSERT_EQ(drawings.size(), 1u);
      EXPECT_EQ(drawings[0].first, engine::LogLevel::Debug);
      EXPECT_NE(drawings[0].second.find(desk.Dump()), std::string::npos);
    }
  }
  engine::Log::SetFilter(filter);
}

TEST(StackDeskLayout, AnswerLongerThanTheLimitIsLeftOff) {
  qmtest::ScriptedRandom random;
  // AB is answer 0 and therefore free and laid last; HOUSE is tried before it, and its failure
  // must not stop AB from being laid.
  random.Floats({0.2f});  // HOUSE goes across and does not fit in 3 columns
  qmtest::LogRecorder log;
  Desk desk;
  StackDeskLayout(desk, 0, 0, {}).LayOutLevel(3, {"AB", "HOUSE"}, 0);
  EXPECT_TRUE(log.Contains("单词长度超过了最大列数"));
  EXPECT_EQ(DeskLetters(desk), Letters({"AB"}));
}

TEST(StackDeskLayout, SeededRunsLayTheSameDesk) {
  const std::vector<std::string> answers = {"SUN", "MOON", "STAR", "COMET", "PLANET", "SKY"};
  const StackDeskLayout::ReverseMap reverse = StackDeskLayout::MakeAnswerReverseMap(answers, {1, 1, 0, 1, 0, 1});
  std::vector<std::string> first;
  for (int run = 0; run < 2; ++run) {
    // Seeded again for each run; going on with the same generators would give the second desk
    // other draws.
    Seed(42);
    Desk desk;
    StackDeskLayout(desk, 50, 30, reverse).LayOutLevel(6, answers, 3);
    if (run == 0) first = Columns(desk);
    else EXPECT_EQ(Columns(desk), first);
  }
}

TEST(StackDeskLayout, EveryLayoutHoldsTheAnswersAndTheLastLaidOneReads) {
  const std::vector<std::vector<std::string>> levels = {
      {"CAT"},
      {"TO", "BE", "OR", "NOT"},
      {"SUN", "MOON", "STAR", "COMET", "PLANET", "SKY"},
      {"A", "AN", "ANT", "ANTS", "PANTS", "PLANTS", "SPLANTS"},
      {"GO", "GO", "GONE", "GONE"},
  };
  for (const auto& answers : levels) {
    size_t longest = 0;
    for (const auto& a : answers) longest = std::max(longest, a.size());
    std::vector<int> flags(answers.size(), 1);
    const auto reverse = StackDeskLayout::MakeAnswerReverseMap(answers, flags);
    for (int maxCols : {static_cast<int>(longest), static_cast<int>(longest) + 2, 7}) {
      // A limit below the longest answer would leave that answer off, and the comparison of
      // letters below would fail for a good reason.
      if (maxCols < static_cast<int>(longest)) continue;
      for (int freeNum : {0, 2, 4}) {
        for (std::uint32_t seed = 0; seed < 40; ++seed) {
          Seed(seed);
          Desk desk;
          StackDeskLayout(desk, 50, 50, reverse).LayOutLevel(maxCols, answers, freeNum);
          ASSERT_EQ(DeskLetters(desk), Letters(answers)) << answers.back() << " seed " << seed;
          ASSERT_LE(desk.Cols(), maxCols);
          // Only the first answer is sure to read: it is laid last, so no later answer can push
          // its tiles apart.
          ASSERT_TRUE(desk.FindOneAnswer(std::vector<std::string>{answers.front()}))
              << answers.front() << " seed " << seed << desk.Dump();
        }
      }
    }
  }
}

TEST(StackDeskLayout, ReshuffleKeepsTilesAndReportsOnlyMoves) {
  for (std::uint32_t seed = 0; seed < 30; ++seed) {
    Seed(seed);
    Desk desk;
    FillDesk(desk, 4, {"CAT", "DOG", "X"});
    desk.SetAnswers({"CAT", "DOG", "X"});
    // X is marked as spelled and its tile is then taken from column 2, so the six tiles left match
    // the two answers left, CAT and DOG.
    desk.GetAnswersData()[0].BeSpelled();  // "X" sorts first
    desk.GetLetterBlocks({Desk::AnswerDir::BottomToTop, 2, 0, 1}, true);
    desk.AdjustBlockPositions();
    // A copy, since Shuffle changes the desk: the starting place of a move refers to this state
    // and its end to the desk afterwards.
    auto before = desk.GetStackList();
    auto objects = TileObjects(desk);

    auto moves = StackDeskLayout(desk, 0, 0, {}).Shuffle(0);
    EXPECT_EQ(TileObjects(desk), objects) << "the same tile objects, each once";
    EXPECT_TRUE(desk.FindOneLeftAnswer()) << "something reads after a reshuffle";
    std::set<const LetterBlock*> moved;
    for (const auto& m : moves) {
      EXPECT_EQ(before[m.fromX][m.fromY], m.block);
      EXPECT_EQ(desk.GetLetterBlock(m.toX, m.toY), m.block);
      EXPECT_TRUE(m.fromX != m.toX || m.fromY != m.toY);
      moved.insert(m.block.get());
    }
    // The other half of the check: a tile missing from the moves must still be where it was, so
    // the list of moves is complete.
    for (int x = 0; x < static_cast<int>(before.size()); ++x)
      for (int y = 0; y < static_cast<int>(before[x].size()); ++y)
        if (!moved.count(before[x][y].get())) {
          EXPECT_EQ(desk.GetLetterBlock(x, y), before[x][y]) << "unmoved tile stays";
        }
  }
}

TEST(StackDeskLayout, ReshuffleOfRepeatedAnswersGivesEachItsOwnTiles) {
  Seed(3);
  Desk desk;
  // Both answers need the same letters, two G and two O in all. A tile used for both would show up
  // as a change in the list of objects.
  FillDesk(desk, 4, {"GO", "OG"});
  desk.SetAnswers({"GO", "GO"});
  auto objects = TileObjects(desk);
  StackDeskLayout(desk, 0, 0, {}).Shuffle(0);
  EXPECT_EQ(TileObjects(desk), objects);
  EXPECT_EQ(DeskLetters(desk), Letters({"GO", "GO"}));
}

TEST(StackDeskLayout, ReshuffleMakesMissingTilesAnewAndSaysSoOnce) {
  Seed(5);
  qmtest::LogRecorder log;
  Desk desk;
  // The desk has C and A, while the answers need six letters, so four tiles must be made. The
  // error is logged once for the whole reshuffle, not once per tile.
  FillDesk(desk, 5, {"CA"});
  desk.SetAnswers({"CAT", "DOG"});
  auto c = desk.GetLetterBlock(0, 0);
  auto moves = StackDeskLayout(desk, 0, 0, {}).Shuffle(0);
  EXPECT_EQ(DeskLetters(desk), Letters({"CAT", "DOG"}));
  EXPECT_TRUE(desk.FindLetterBlockPosition(c.get())) << "the old tiles are kept";
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
  for (const auto& m : moves) EXPECT_TRUE(m.block == c || m.block == desk.GetLetterBlock(m.toX, m.toY));

  // Cleared so that the count at the end belongs to the second case alone, where there is a tile
  // too many instead of too few.
  log.Clear();
  Desk extra;
  FillDesk(extra, 5, {"CATZ"});
  extra.SetAnswers({"CAT"});
  auto z = extra.GetLetterBlock(0, 3);
  StackDeskLayout(extra, 0, 0, {}).Shuffle(0);
  EXPECT_EQ(DeskLetters(extra), Letters({"CAT"}));
  EXPECT_FALSE(extra.FindLetterBlockPosition(z.get())) << "a tile no answer needs is left off";
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);
}

TEST(StackDeskLayout, HintAndAnswerHelpers) {
  engine::Random::InitState(1);
  Desk desk;
  FillDesk(desk, 4, {"W", "O", "R", "D"});
  desk.SetAnswers({"WORD", "WORD"});
  EXPECT_FALSE(StackDeskLayout::ClearHintBlocks(desk)) << "no line in progress";
  // Two hints show the first two letters of WORD, so the cleared line returns the tiles of columns
  // 0 and 1 in that order.
  desk.HintSelectLetter();
  desk.HintSelectLetter();
  auto shown = StackDeskLayout::ClearHintBlocks(desk);
  ASSERT_TRUE(shown);
  EXPECT_EQ(*shown, (std::vector<LetterBlockPtr>{desk.GetLetterBlock(0, 0), desk.GetLetterBlock(1, 0)}));
  EXPECT_FALSE(desk.GetHintData().IsDetermined());

  EXPECT_TRUE(StackDeskLayout::CanSpellAnswer(desk));
  EXPECT_TRUE(StackDeskLayout::RemoveAnswerFromLeft(desk, "WORD"));
  // The answer is there twice and each call takes one away, so the third finds none. With no
  // answer left nothing can be spelled, although the tiles still lie there.
  EXPECT_TRUE(StackDeskLayout::RemoveAnswerFromLeft(desk, "WORD"));
  EXPECT_FALSE(StackDeskLayout::RemoveAnswerFromLeft(desk, "WORD"));
  EXPECT_FALSE(StackDeskLayout::CanSpellAnswer(desk));

  // A comes twice with flags 1 and 0 and ends with 0; C is fourth but there are only three flags.
  const auto map = StackDeskLayout::MakeAnswerReverseMap({"A", "B", "A", "C"}, {1, 0, 0});
  EXPECT_EQ(map, (StackDeskLayout::ReverseMap{{"A", 0}, {"B", 0}})) << "last flag wins; no flag, no entry";
}

// A whole level played the way the model strings the operations together: read a line, crush
// it, let the rest fall, and reshuffle when nothing can be read.
TEST(StackDeskLayout, EveryLevelCanBePlayedToTheEnd) {
  const std::vector<std::string> answers = {"SUN", "MOON", "STAR", "COMET", "PLANET", "SKY", "ORBIT"};
  const auto reverse = StackDeskLayout::MakeAnswerReverseMap(answers, std::vector<int>(answers.size(), 1));
  int reshuffles = 0;
  for (std::uint32_t seed = 0; seed < 40; ++seed) {
    Seed(seed);
    Desk desk;
    StackDeskLayout(desk, 50, 50, reverse).LayOutLevel(7, answers, 3);
    // Seven answers need seven steps; the cap of 20 ends the loop should the remaining answers
    // stop shrinking.
    for (int step = 0; step < 20 && !desk.GetLeftAnswersWord().empty(); ++step) {
      auto line = desk.FindOneLeftAnswer();
      ASSERT_TRUE(line) << "seed " << seed << desk.Dump();
      // The word has to be read before the next call takes its tiles off the desk.
      std::string word = desk.GetWord(*line);
      auto removed = desk.GetLetterBlocks(*line, true);
      ASSERT_EQ(FromLetterUnits([&] {
                  std::u16string u;
                  for (auto& t : removed) u.push_back(t->Char);
                  return u;
                }()),
                word);
      // The tiles must fall before the desk is searched again, since falling changes which lines
      // can be read.
      desk.AdjustBlockPositions();
      ASSERT_TRUE(StackDeskLayout::RemoveAnswerFromLeft(desk, word));
      // The test for an empty list comes first because CanSpellAnswer is also false when no answer
      // is left, and a finished desk needs no reshuffle.
      if (!desk.GetLeftAnswersWord().empty() && !StackDeskLayout::CanSpellAnswer(desk)) {
        StackDeskLayout(desk, 50, 50, reverse).Shuffle(3);
        ++reshuffles;
      }
      // A word may be read from tiles laid for another answer, but the letters left must still be
      // just those of the answers left.
      ASSERT_EQ(DeskLetters(desk), Letters(desk.GetLeftAnswersWord())) << "seed " << seed;
    }
    EXPECT_TRUE(desk.GetLeftAnswersWord().empty()) << "seed " << seed;
    EXPECT_EQ(desk.Rows(), 0);
  }
  EXPECT_GT(reshuffles, 0) << "some seed must reach a desk that reads nothing, or the reshuffle went untried";
}

}  // namespace
