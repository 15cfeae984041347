/*
 * Exercises the puzzle desk, columns of letter tiles with the floor at row 0, and the layout code
 * that fills it. Columns are written as strings from the floor up, and lines as a direction, start
 * column, start row and length. The smaller tests take one step each: placing, reading, finding,
 * removing, falling, hinting, saving. The longer ones play whole levels by chaining them: find a
 * line, remove its tiles, let the rest fall, mark the answer, and reshuffle when nothing can be
 * spelled. Random draws are scripted to be counted, or seeded to be repeatable.
 */
#include "data/stack_puzzle_desk_data.h"

#include <algorithm>
#include <cstdint>
#include <set>

#include <gtest/gtest.h>

#include "core/game_utils.h"
#include "data/stack_desk_layout.h"
#include "desk_fixture.h"
#include "engine/log.h"
#include "engine/random.h"
#include "support/log_recorder.h"
#include "scripted_random.h"

namespace {

using Desk = StackPuzzleDeskData;
using Dir = Desk::AnswerDir;
using IDir = Desk::InsertDir;
using Pos = Desk::InsertablePosition;
using qmtest::Columns;
using qmtest::FillDesk;
using qmtest::Tiles;

// The limits match the column count times 1.2f, rounded up: 7 gives 8.4 and so 9. The case of 25
// is the telling one. Exactly it would be 30, but the single-precision product lands just above 30
// and rounds up to 31, so a change to double would alter the limit.
TEST(StackDesk, LimitRowIsSinglePrecision) {
  const std::vector<std::pair<int, int>> cases = {{4, 5}, {5, 6}, {7, 9}, {10, 12}, {25, 31}};
  for (auto [cols, limit] : cases) EXPECT_EQ(Desk::LimitRow(cols), limit) << cols;
}

// The column heights are 2, 3, 1 and 0, and a case asks whether a word of count letters may enter
// at a row from a start column. Existing columns in its range must be taller than that row. At the
// floor the word may also run on past the last column, where new columns are made for it, while a
// raised word may not.
TEST(StackDesk, CanInsertOnTopRules) {
  Desk desk;
  FillDesk(desk, 5, {"AB", "CDE", "F", ""});
  const int limit = Desk::LimitRow(5);
  struct Case {
    int row, start, count;
    bool expected;
    const char* why;
  };
  const std::vector<Case> cases = {
      {0, 0, 3, true, "floor row over filled columns"},
      {1, 0, 2, true, "raised word over columns taller than the row"},
      {1, 0, 3, false, "column 2 is not above row 1"},
      {0, 2, 2, false, "empty column 3 is not above row 0"},
      {1, 1, 3, false, "a raised word must end before the right edge"},
      {0, 2, 3, false, "the empty column is in range"},
      {0, 3, 2, false, "start on the empty column"},
      {0, 4, 3, true, "columns beyond the edge are made by the insertion"},
  };
  for (const auto& c : cases) EXPECT_EQ(desk.CanInsertOnTop(c.row, c.start, c.count, limit), c.expected) << c.why;

  // ABCDE is already as tall as LimitRow(4), which is 5, so pushing one more tile into it would
  // break the cap. Starting at column 1 avoids it: FG has room and the second letter gets a new
  // column.
  Desk tall;
  FillDesk(tall, 4, {"ABCDE", "FG"});  // limitRow 5
  EXPECT_FALSE(tall.CanInsertOnTop(0, 0, 2, Desk::LimitRow(4))) << "a column at the height cap takes nothing";
  EXPECT_TRUE(tall.CanInsertOnTop(0, 1, 2, Desk::LimitRow(4)));
}

TEST(StackDesk, AvailablePositions) {
  std::vector<Pos> v, h;
  Desk empty;
  empty.InitStackList(5);
  // An empty desk offers just one place in each direction, the corner, since the word makes its
  // own columns from there.
  EXPECT_TRUE(empty.GetAvaliablePosition(3, IDir::Undefined, false, v, h));
  EXPECT_EQ(v, (std::vector<Pos>{{IDir::Vertical, 0, 0}}));
  EXPECT_EQ(h, (std::vector<Pos>{{IDir::Horizontal, 0, 0}}));

  Desk desk;
  FillDesk(desk, 4, {"AB", "CDE"});  // limitRow 5, height 3: cap = min(5, 7) = 5
  // The true flag asks for places inside the columns too, so column 0 with two tiles offers rows 0
  // to 2. Horizontal starts stop at 2, because 2 + 2 letters just reaches the limit of 4 columns.
  ASSERT_TRUE(desk.GetAvaliablePosition(2, IDir::Undefined, true, v, h));
  // Column 1 (3 + 2 = 5) still fits; the new column at x = 2 is offered.
  EXPECT_EQ(v, (std::vector<Pos>{{IDir::Vertical, 0, 0},
                                 {IDir::Vertical, 0, 1},
                                 {IDir::Vertical, 0, 2},
                                 {IDir::Vertical, 1, 0},
                                 {IDir::Vertical, 1, 1},
                                 {IDir::Vertical, 1, 2},
                                 {IDir::Vertical, 1, 3},
                                 {IDir::Vertical, 2, 0}}));
  EXPECT_EQ(h, (std::vector<Pos>{{IDir::Horizontal, 0, 0}, {IDir::Horizontal, 1, 0}, {IDir::Horizontal, 2, 0}}));

  // Without inner places only row 0 is offered. Three letters fit column 0 (2 + 3 = 5) but not
  // column 1 (3 + 3 = 6, over the cap of 5), and column 2 would be new.
  ASSERT_TRUE(desk.GetAvaliablePosition(3, IDir::Vertical, false, v, h));
  EXPECT_EQ(v, (std::vector<Pos>{{IDir::Vertical, 0, 0}, {IDir::Vertical, 2, 0}})) << "column 1 passes the cap";
  EXPECT_TRUE(h.empty());

  Desk full;
  FillDesk(full, 2, {"A", "B"});
  ASSERT_TRUE(full.GetAvaliablePosition(1, IDir::Vertical, false, v, h));
  EXPECT_EQ(v, (std::vector<Pos>{{IDir::Vertical, 0, 0}, {IDir::Vertical, 1, 0}})) << "no new column on a full desk";

  Desk narrow;
  FillDesk(narrow, 2, {"ABC", "DEF"});  // limitRow 3: no vertical room
  // The return value does not say that a place was found. With inner places asked for, a word that
  // fits nowhere gives false, but without them the call gives true and leaves both lists empty, so
  // callers have to look at the lists.
  EXPECT_FALSE(narrow.GetAvaliablePosition(3, IDir::Undefined, true, v, h)) << "too long for any horizontal start";
  EXPECT_TRUE(narrow.GetAvaliablePosition(3, IDir::Undefined, false, v, h)) << "a non-inner scan always runs";
  EXPECT_TRUE(v.empty());
  EXPECT_TRUE(h.empty());
}

// A vertical word reads downward unless reversed, so CAT is stored floor first as TAC. While the
// desk has fewer columns than its limit, the word becomes a new column at x and the row of the
// position has no effect. On a full desk it goes into column x from row y, as A + TAC + B, and the
// tiles above move up. Asking for the column just past the last one adds it even beyond the limit.
TEST(StackDesk, InsertVertical) {
  struct Case {
    const char* name;
    int maxCols;
    std::vector<std::string> before;
    Pos at;
    bool reverse;
    std::vector<std::string> after;
  };
  const std::vector<Case> cases = {
      {"fresh column at x moves the others right", 4, {"AB", "CD"}, {IDir::Vertical, 1, 1}, false, {"AB", "TAC", "CD"}},
      {"reversed reads upward", 4, {"AB"}, {IDir::Vertical, 1, 0}, true, {"AB", "CAT"}},
      {"full desk pushes the column up from y", 2, {"AB", "CD"}, {IDir::Vertical, 0, 1}, false, {"ATACB", "CD"}},
      {"full desk, reversed, at the floor", 2, {"AB", "CD"}, {IDir::Vertical, 1, 0}, true, {"AB", "CATCD"}},
      {"a full desk still gets the column it is asked for", 1, {"AB"}, {IDir::Vertical, 1, 0}, false, {"AB", "TAC"}},
  };
  for (const auto& c : cases) {
    Desk desk;
    FillDesk(desk, c.maxCols, c.before);
    EXPECT_TRUE(desk.InsertAnswer(Tiles("CAT"), c.at, c.reverse)) << c.name;
    EXPECT_EQ(Columns(desk), c.after) << c.name;
  }
}

// Only the missing columns are made. Three letters from column 1 need columns up to 3, four in
// all, so a desk of two gains two. They enter at x, which moves ZW from column 1 to column 3,
// where the last letter T slides in beneath it. Where the columns already exist, each letter
// pushes up the tiles from its row on.
TEST(StackDesk, InsertHorizontal) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    Pos at;
    bool reverse;
    std::vector<std::string> after;
  };
  const std::vector<Case> cases = {
      {"empty desk", {}, {IDir::Horizontal, 0, 0}, false, {"C", "A", "T"}},
      {"new columns enter at x", {"XY", "ZW"}, {IDir::Horizontal, 1, 0}, false, {"XY", "C", "A", "TZW"}},
      {"reversed reads right to left", {"XY", "ZW", "UV"}, {IDir::Horizontal, 0, 1}, true, {"XTY", "ZAW", "UCV"}},
      {"raised into existing columns",
       {"XY", "ZW", "UV", "R"},
       {IDir::Horizontal, 0, 1},
       false,
       {"XCY", "ZAW", "UTV", "R"}},
  };
  for (const auto& c : cases) {
    Desk desk;
    FillDesk(desk, 5, c.before);
    EXPECT_TRUE(desk.InsertAnswer(Tiles("CAT"), c.at, c.reverse)) << c.name;
    EXPECT_EQ(Columns(desk), c.after) << c.name;
  }
}

TEST(StackDesk, InsertHorizontalPastTheLimitIsRefused) {
  qmtest::LogRecorder log;
  Desk desk;
  FillDesk(desk, 4, {"AB"});
  // Start column 2 plus three letters needs five columns where four are allowed. The refusal has
  // to come before any tile is placed, so the desk still holds just AB.
  EXPECT_FALSE(desk.InsertAnswer(Tiles("CAT"), {IDir::Horizontal, 2, 0}, false));
  EXPECT_EQ(Columns(desk), (std::vector<std::string>{"AB"}));
  EXPECT_TRUE(log.Contains("单词长度超过了最大列数"));
}

TEST(StackDesk, ReadsLinesInFourDirections) {
  Desk desk;
  FillDesk(desk, 4, {"CAT", "OX", "W"});
  EXPECT_EQ(desk.GetWord({Dir::LeftToRight, 0, 0, 3}), "COW");
  EXPECT_EQ(desk.GetWord({Dir::RightToLeft, 2, 0, 3}), "WOC");
  EXPECT_EQ(desk.GetWord({Dir::BottomToTop, 0, 0, 3}), "CAT");
  EXPECT_EQ(desk.GetWord({Dir::TopToBottom, 0, 2, 3}), "TAC");
  EXPECT_EQ(desk.GetWord({Dir::NotDetermined, 0, 0, 3}), "");

  // The true flag takes the tiles off the desk as it reads them. They leave holes, shown as dots
  // by Columns, and the other tiles keep their places until AdjustBlockPositions runs, so several
  // lines can be removed by their original positions.
  auto tiles = desk.GetLetterBlocks({Dir::BottomToTop, 0, 1, 2}, true);
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_EQ(tiles[0]->Char, u'A');
  EXPECT_EQ(Columns(desk), (std::vector<std::string>{"C..", "OX", "W"}));
  EXPECT_FALSE(desk.FindLetterBlockPosition(tiles[0].get())) << "a removed tile is no longer found";
  auto found = desk.FindLetterBlockPosition(desk.GetLetterBlock(1, 1).get());
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, (Desk::GridPos{1, 1}));
}

TEST(StackDesk, ALineWithoutATileInEverySlotReadsNothing) {
  Desk desk;
  // Row 1 holds C, A, a gap over the short column 2, then T.
  FillDesk(desk, 5, {"XC", "XA", "X", "XT"});
  const std::vector<std::pair<Desk::AnswerPosition, const char*>> lines = {
      {{Dir::LeftToRight, 0, 1, 4}, "across the gap"},      {{Dir::RightToLeft, 3, 1, 4}, "across the gap, leftward"},
      {{Dir::LeftToRight, 0, 0, 6}, "past the right edge"}, {{Dir::BottomToTop, 0, 0, 3}, "above the column"},
      {{Dir::TopToBottom, 0, 1, 3}, "below the floor"},     {{Dir::LeftToRight, 0, 0, 0}, "no tiles"},
  };
  // Reading is all or nothing. A line with even one empty or outside slot gives no word, and
  // asking to remove it takes no tile, not even those before the gap.
  for (const auto& [line, why] : lines) {
    EXPECT_EQ(desk.GetWord(line), "") << why;
    EXPECT_TRUE(desk.GetLetterBlocks(line, true).empty()) << why;
  }
  EXPECT_EQ(Columns(desk), (std::vector<std::string>{"XC", "XA", "X", "XT"})) << "nothing was removed";
  EXPECT_EQ(desk.GetWord({Dir::LeftToRight, 0, 1, 2}), "CA") << "the run before the gap still reads";
}

// The candidates stand in the order the search meets them, because a test picks one by its index.
struct FindCase {
  const char* name;
  std::vector<std::string> columns;
  std::vector<std::string> words;
  std::vector<Desk::AnswerPosition> candidates;
};

// The search goes through the directions in turn: left to right, right to left, upward, downward.
// It gathers every match and then draws one index, so a changed scan order would give a different
// line for the same random number. A one-letter word is not reported from right to left in column
// 0, which keeps that reading from counting beside the left-to-right one.
TEST(StackDesk, FindOneAnswerCollectsEveryCandidateInScanOrder) {
  const std::vector<FindCase> cases = {
      {"left to right", {"D", "O", "G"}, {"DOG"}, {{Dir::LeftToRight, 0, 0, 3}}},
      {"right to left", {"G", "O", "D"}, {"DOG"}, {{Dir::RightToLeft, 2, 0, 3}}},
      {"upward in column 0", {"DOG", "X"}, {"DOG"}, {{Dir::BottomToTop, 0, 0, 3}}},
      {"downward", {"X", "GOD"}, {"DOG"}, {{Dir::TopToBottom, 1, 2, 3}}},
      {"right to left never starts in column 0",
       {"A", "B"},
       {"A"},
       {{Dir::LeftToRight, 0, 0, 1}, {Dir::BottomToTop, 0, 0, 1}, {Dir::TopToBottom, 0, 0, 1}}},
      {"CAT and CATS from one start",
       {"C", "A", "T", "S"},
       {"CAT", "CATS"},
       {{Dir::LeftToRight, 0, 0, 3}, {Dir::LeftToRight, 0, 0, 4}}},
      {"the same word in two places",
       {"AB", "BA"},
       {"AB"},
       {{Dir::LeftToRight, 0, 0, 2},
        {Dir::RightToLeft, 1, 1, 2},
        {Dir::BottomToTop, 0, 0, 2},
        {Dir::TopToBottom, 1, 1, 2}}},
      {"a gap stops the walk", {"CX", "A", "T"}, {"CAT"}, {{Dir::LeftToRight, 0, 0, 3}}},
  };
  for (const auto& c : cases) {
    Desk desk;
    FillDesk(desk, 5, c.columns);
    // Scripting each index in turn shows both the full list and its order. The trace has to hold
    // one draw whose range ends at the number of candidates, even when there is just one to choose
    // from.
    for (size_t pick = 0; pick < c.candidates.size(); ++pick) {
      qmtest::ScriptedRandom random;
      random.Ints({static_cast<int>(pick)});
      auto found = desk.FindOneAnswer(c.words);
      ASSERT_TRUE(found) << c.name;
      EXPECT_EQ(*found, c.candidates[pick]) << c.name << " pick " << pick;
      ASSERT_EQ(random.Draws().size(), 1u);
      EXPECT_EQ(random.Trace(), "i0-" + std::to_string(c.candidates.size())) << c.name;
    }
  }
}

// An unsuccessful search leaves the random sequence untouched, so asking in vain does not change
// later draws. On this desk row 0 reads CT, so TC is spelled from right to left, while A lies
// above C and makes no straight line with T.
TEST(StackDesk, NothingFoundDrawsNothing) {
  qmtest::ScriptedRandom random;
  Desk desk;
  FillDesk(desk, 4, {"CA", "T"});
  EXPECT_FALSE(desk.FindOneAnswer(std::vector<std::string>{"DOG", "CAB"}));
  EXPECT_FALSE(desk.FindOneAnswer(std::vector<std::string>{}));
  Desk empty;
  empty.InitStackList(4);
  EXPECT_FALSE(empty.FindOneAnswer(std::vector<std::string>{"A"}));
  EXPECT_TRUE(random.Draws().empty());
  EXPECT_FALSE(desk.CanSpellAnswer("AT"));
  EXPECT_TRUE(desk.CanSpellAnswer("TC"));
}

// The lines in removed are taken off one after another before anything falls, so they all use the
// starting positions. A move runs from a tile's place at the start to its final place, and tiles
// that stay put are not listed.
struct GravityCase {
  const char* name;
  std::vector<std::string> columns;
  std::vector<Desk::AnswerPosition> removed;
  std::vector<std::string> after;
  std::vector<std::array<int, 4>> moves;  // from x, from y, to x, to y
};

// Tiles fall by the number of holes beneath them, and an emptied column closes if a filled one
// stands to its left. Empty columns at the left edge stay, so the columns beside them keep their
// index. A tile that both falls and shifts gets a single move: in the row case Y goes from column
// 2, row 1 straight to column 1, row 0.
TEST(StackDesk, AdjustBlockPositions) {
  const std::vector<GravityCase> cases = {
      {"middle tiles of a column fall by the holes",
       {"ABCDE", "F"},
       {{Dir::BottomToTop, 0, 1, 2}},
       {"ADE", "F"},
       {{0, 3, 0, 1}, {0, 4, 0, 2}}},
      {"an emptied middle column closes and the right side shifts",
       {"AB", "CD", "EF"},
       {{Dir::BottomToTop, 1, 0, 2}},
       {"AB", "EF"},
       {{2, 0, 1, 0}, {2, 1, 1, 1}}},
      {"an emptied left-edge column stays", {"CD", "AB"}, {{Dir::BottomToTop, 0, 0, 2}}, {"", "AB"}, {}},
      {"a row across falls and shifts",
       {"AX", "B", "CY"},
       {{Dir::LeftToRight, 0, 0, 3}},
       {"X", "Y"},
       {{0, 1, 0, 0}, {2, 1, 1, 0}}},
      {"two emptied columns, one at the edge",
       {"A", "B", "C", "D"},
       {{Dir::LeftToRight, 0, 0, 2}},
       {"", "", "C", "D"},
       {}},
      {"holes and a shift together",
       {"A", "BC", "DEF"},
       {{Dir::BottomToTop, 0, 0, 1}, {Dir::LeftToRight, 1, 0, 2}},
       {"", "C", "EF"},
       {{1, 1, 1, 0}, {2, 1, 2, 0}, {2, 2, 2, 1}}},
      {"emptied column between filled ones",
       {"A", "B", "C"},
       {{Dir::BottomToTop, 1, 0, 1}, {Dir::BottomToTop, 0, 0, 0}},
       {"A", "C"},
       {{2, 0, 1, 0}}},
  };
  for (const auto& c : cases) {
    Desk desk;
    FillDesk(desk, 5, c.columns);
    // A copy of the columns taken before the removal, so each move can be checked against the tile
    // that stood at its starting place. The same objects have to arrive, not new tiles with equal
    // letters.
    auto before = desk.GetStackList();
    for (const auto& line : c.removed) desk.GetLetterBlocks(line, true);
    auto moves = desk.AdjustBlockPositions();
    EXPECT_EQ(Columns(desk), c.after) << c.name;
    ASSERT_EQ(moves.size(), c.moves.size()) << c.name;
    for (size_t i = 0; i < moves.size(); ++i) {
      const auto& m = moves[i];
      EXPECT_EQ((std::array<int, 4>{m.fromX, m.fromY, m.toX, m.toY}), c.moves[i]) << c.name << " move " << i;
      EXPECT_EQ(m.block, before[m.fromX][m.fromY]) << c.name << ": the tile object moves";
      EXPECT_EQ(desk.GetLetterBlock(m.toX, m.toY), m.block) << c.name;
    }
  }
}

// The first use picks a line at random and the following ones walk along it, one letter per use.
// The fourth letter of WORD reports the line solved. A further use finds nothing left to show and
// clears the line, so the use after that searches again.
TEST(StackDesk, Hint1LineAcrossUses) {
  qmtest::ScriptedRandom random;
  Desk desk;
  FillDesk(desk, 5, {"X", "W", "O", "R", "D"});
  desk.SetAnswers({"WORD"});
  std::vector<LetterBlockPtr> shown;
  for (int use = 1; use <= 4; ++use) {
    auto r = desk.HintSelectLetter();
    ASSERT_TRUE(r.shown) << use;
    EXPECT_EQ(r.tile, desk.GetLetterBlock(use, 0)) << use;
    EXPECT_EQ(r.solved, use == 4) << use;
    shown.push_back(r.tile);
    EXPECT_EQ(desk.GetHintedBlocks(), shown);
  }
  EXPECT_EQ(random.Draws().size(), 1u) << "the line is searched once";
  EXPECT_TRUE(desk.GetHintData().IsSolved());
  auto fifth = desk.HintSelectLetter();
  EXPECT_FALSE(fifth.shown);
  EXPECT_FALSE(fifth.tile);
  EXPECT_FALSE(desk.GetHintData().IsDetermined()) << "the line was cleared";

  // Read the solved line and end it, as the screen does.
  for (int use = 0; use < 4; ++use) desk.HintSelectLetter();
  // Passing true hands out the solved line and clears it in the same call, so the position has to
  // be kept by the caller: it is used right after to read the word.
  auto line = desk.GetHintSelectSolvedAnswerPosition(true);
  EXPECT_EQ(line, (Desk::AnswerPosition{Dir::LeftToRight, 1, 0, 4}));
  EXPECT_EQ(desk.GetWord(line), "WORD");
  EXPECT_FALSE(desk.GetHintData().IsDetermined());

  // Once the only answer is spelled there is no word to look for, even though its tiles still lie
  // on the desk.
  desk.GetAnswersData()[0].BeSpelled();
  EXPECT_FALSE(desk.HintSelectLetter().shown) << "nothing left to read";
}

// A direction the desk does not know still gives the start cell for the first letter and counts it
// as hinted, rather than returning nothing.
TEST(StackDesk, HintNextOutsideTheDirectionsCountsUp) {
  Desk::HintData hint;
  hint.dir = 9;
  hint.count = 2;
  auto p = hint.HintNext();
  ASSERT_TRUE(p);
  EXPECT_EQ(*p, (Desk::GridPos{0, 0}));
  EXPECT_EQ(hint.hintedCount, 1);
}

// Answers are stored by length, not in the order given, so an index into GetAnswersData refers to
// the sorted list. Hinting all letters makes an answer solved but not spelled, and only a spelled
// one leaves the list of words still to find. Lookup by word minds the case, so "cat" finds
// nothing.
TEST(StackDesk, AnswersSortShortestFirstAndTrackStates) {
  Desk desk;
  desk.SetAnswers({"HOUSE", "CAT", "TREE", "DOG"});
  std::vector<std::string> order;
  for (const auto& a : desk.GetAnswersData()) order.push_back(a.Answer());
  EXPECT_EQ(order, (std::vector<std::string>{"CAT", "DOG", "TREE", "HOUSE"}));

  auto& cat = desk.GetAnswersData()[0];
  EXPECT_EQ(cat.GetLettersCount(), 3);
  cat.SetLetterState(1, Desk::LetterState::Hinted);
  EXPECT_FALSE(cat.IsSolved());
  cat.SetLetterState(0, Desk::LetterState::Hinted);
  cat.SetLetterState(2, Desk::LetterState::Hinted);
  EXPECT_TRUE(cat.IsSolved());
  EXPECT_FALSE(cat.IsSpelled());
  desk.FoundAnswerData("CAT")->BeSpelled();
  EXPECT_TRUE(cat.IsSpelled());
  EXPECT_EQ(desk.GetLeftAnswersWord(), (std::vector<std::string>{"DOG", "TREE", "HOUSE"}));
  EXPECT_EQ(desk.FoundAnswerData("cat"), nullptr);
}

// The text is compared whole, which pins the key names, their order and the number 1 for a hinted
// letter. An empty column is kept as an empty string, because dropping it would shift the columns
// after it. The lower-case g is saved as it came, although its tile prints as G.
TEST(StackDesk, SnapshotRoundTrip) {
  Desk desk;
  FillDesk(desk, 5, {"CAT", "", "DOg"});
  desk.SetAnswers({"CAT", "DOg"});
  desk.GetAnswersData()[0].SetLetterState(1, Desk::LetterState::Hinted);
  desk.GetHintData() = {};
  desk.GetHintData().dir = 4;
  desk.GetHintData().count = 3;
  desk.GetHintData().hintedCount = 1;

  const Desk::Json json = desk.ToJSON();
  EXPECT_EQ(json.dump(),
            R"({"maxCols":5,"stackList":["CAT","","DOg"],"answersData":[{"answer":"CAT","states":[0,1,0]},)"
            R"({"answer":"DOg","states":[0,0,0]}],"hintData":{"dir":4,"x":0,"y":0,"count":3,"hintedCount":1}})");

  Desk restored;
  ASSERT_TRUE(restored.FromJSON(json));
  EXPECT_EQ(restored.ToJSON(), json);
  // Tile pointers held from the saved desk do not refer to anything on the restored one. What
  // carries over is the hint progress: one hinted letter gives one hinted block.
  EXPECT_NE(restored.GetLetterBlock(0, 0), desk.GetLetterBlock(0, 0)) << "restored tiles are new objects";
  EXPECT_EQ(restored.GetHintedBlocks().size(), 1u);
  EXPECT_EQ(restored.GetAnswersData()[1].GetLetterBlock(2)->ToString(), "G");
}

// Loading either takes the whole snapshot or changes nothing. OX is already spelled in the good
// one, so the cases about missing letters bear on answers that are still open: OXO needs two O
// tiles where the desk has one, and the columns CA and OX leave CAT without its T.
TEST(StackDesk, DamagedSnapshotsFailCleanly) {
  const Desk::Json good = {
      {"maxCols", 4},
      {"stackList", {"CAT", "OX"}},
      {"answersData", {{{"answer", "CAT"}, {"states", {0, 0, 0}}}, {{"answer", "OX"}, {"states", {2, 2}}}}},
      {"hintData", {{"dir", 1}, {"x", 0}, {"y", 0}, {"count", 2}}}};
  {
    Desk desk;
    ASSERT_TRUE(desk.FromJSON(good));
    EXPECT_EQ(desk.GetHintData().hintedCount, 0) << "a missing hintedCount reads as 0";
  }
  struct Case {
    const char* name;
    std::function<void(Desk::Json&)> damage;
  };
  const std::vector<Case> cases = {
      {"not an object", [](Desk::Json& j) { j = Desk::Json::array(); }},
      {"missing maxCols", [](Desk::Json& j) { j.erase("maxCols"); }},
      {"missing hintData", [](Desk::Json& j) { j.erase("hintData"); }},
      {"stackList of numbers",
       [](Desk::Json& j) {
         j["stackList"] = {1, 2};
       }},
      {"answersData not an array", [](Desk::Json& j) { j["answersData"] = "x"; }},
      {"states shorter than the answer",
       [](Desk::Json& j) {
         j["answersData"][0]["states"] = {0, 0};
       }},
      {"states not a list", [](Desk::Json& j) { j["answersData"][0]["states"] = 7; }},
      {"desk cannot spell an unspelled answer",
       [](Desk::Json& j) {
         j["answersData"][1] = {{"answer", "OXO"}, {"states", {0, 0, 0}}};
       }},
      {"desk letters missing",
       [](Desk::Json& j) {
         j["stackList"] = {"CA", "OX"};
       }},
      {"hint line leaves the desk", [](Desk::Json& j) { j["hintData"]["count"] = 4; }},
      {"hint direction unknown", [](Desk::Json& j) { j["hintData"]["dir"] = 7; }},
      {"hint direction far out of range", [](Desk::Json& j) { j["hintData"]["dir"] = -1e300; }},
      // The next reshuffle would lay only two of CAT's three letters.
      {"column limit narrower than an unspelled answer", [](Desk::Json& j) { j["maxCols"] = 2; }},
  };
  for (const auto& c : cases) {
    qmtest::LogRecorder log;
    Desk desk;
    // A marker desk with its own limit. If loading wrote anything before it had checked
    // everything, the Q or the limit of 3 would be gone.
    FillDesk(desk, 3, {"Q"});
    Desk::Json damaged = good;
    c.damage(damaged);
    EXPECT_FALSE(desk.FromJSON(damaged)) << c.name;
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1) << c.name;
    EXPECT_EQ(Columns(desk), (std::vector<std::string>{"Q"})) << c.name << ": the desk is left as it was";
    EXPECT_EQ(desk.GetMaxCols(), 3) << c.name;
  }
}

TEST(StackDesk, AColumnLimitOutOfRangeIsRefusedOrBroughtIntoRange) {
  const Desk::Json good = {{"maxCols", 3},
                           {"stackList", {"C", "A", "T"}},
                           {"answersData", {{{"answer", "CAT"}, {"states", {0, 0, 0}}}}},
                           {"hintData", {{"dir", 0}}}};
  // The values lie just outside both ends of the range and far beyond them. They are given as
  // doubles so that 1e300, which fits no integer type, can be among them.
  for (double limit : {0.0, -1.0, double(INT32_MIN), double(Desk::MAX_COLS) + 1, double(INT32_MAX), 1e300}) {
    qmtest::LogRecorder log;
    Desk desk;
    Desk::Json damaged = good;
    damaged["maxCols"] = limit;
    EXPECT_FALSE(desk.FromJSON(damaged)) << limit;
    EXPECT_TRUE(log.Contains("out of range")) << limit;
  }

  // A level record's limit is brought into range and the level is laid out whole, without
  // overflow: every answer's tiles on the desk, also after a reshuffle. (Answers longer than the
  // limit could still be left off, as with any narrow level.)
  struct Case {
    int limit;
    std::vector<std::string> answers;
    int laidWith;
  };
  // Limits below 1 are raised to 1, so these answers have one letter each and still fit. The huge
  // limit comes down to MAX_COLS.
  const std::vector<Case> cases = {{0, {"A", "B", "C"}, 1},
                                   {-5, {"A", "B", "C"}, 1},
                                   {INT32_MIN, {"A", "B", "C"}, 1},
                                   {INT32_MAX, {"CAT", "DOG", "OWL"}, Desk::MAX_COLS}};
  for (const auto& c : cases) {
    qmtest::LogRecorder log;
    Desk desk;
    // The last argument is driven to one extreme here and to the other in the reshuffle, so
    // arithmetic on it must not overflow either.
    StackDeskLayout(desk, 50, 50, {}).LayOutLevel(c.limit, c.answers, INT32_MIN);
    EXPECT_EQ(desk.GetMaxCols(), c.laidWith) << c.limit;
    EXPECT_TRUE(log.Contains("out of range")) << c.limit;
    std::string letters;
    for (const auto& word : c.answers) letters += word;
    // Sorted letters compare the desk with the answers as a whole: a lost or doubled tile shows,
    // its position does not matter.
    std::sort(letters.begin(), letters.end());
    auto expectWhole = [&](const char* when) {
      std::string onDesk;
      for (const auto& col : desk.GetStackList())
        for (const auto& tile : col) onDesk += tile->ToString();
      std::sort(onDesk.begin(), onDesk.end());
      EXPECT_EQ(onDesk, letters) << c.limit << " " << when;
    };
    expectWhole("laid out");
    StackDeskLayout(desk, 50, 50, {}).Shuffle(INT32_MAX);
    expectWhole("reshuffled");
  }
}

// The fullest desks the levels ask for: as many answers as long as the limit allows, the case of a
// seven-column level whose seven-letter words once stacked fourteen tall, past the rows the screen
// shows. However the draws fall, no column stands past the rows, nothing is left off, and the level
// plays to its end, through as many reshuffles as it takes.
TEST(StackDesk, NoLayoutStacksAColumnPastTheRows) {
  struct Case {
    int maxCols;
    int freeNum;
    std::vector<std::string> answers;
  };
  // The last level is the tightest. Its answers have 19 letters, and 4 columns of LimitRow(4) = 5
  // rows hold 20.
  const std::vector<Case> cases = {
      {7, 3, {"ART", "MIST", "FIST", "CHEMIST", "FLORIST", "DENTIST", "PIANIST"}},
      {7, 2, {"FLORIST", "CHEMIST", "TOURIST", "ARTIST", "STORM", "LIST"}},
      {6, 4, {"PLANET", "COMETS", "ORBITS", "STAR", "MOON", "SUN", "SKY"}},
      {5, 3, {"STONE", "NOTES", "ONSET", "TONES", "SET", "TEN"}},
      {4, 2, {"STOP", "POTS", "TOPS", "SPOT", "OPT"}},
  };
  for (const Case& c : cases) {
    const int rows = Desk::LimitRow(c.maxCols);
    const auto reverse = StackDeskLayout::MakeAnswerReverseMap(c.answers, std::vector<int>(c.answers.size(), 1));
    std::string letters;
    for (const auto& word : c.answers) letters += word;
    std::sort(letters.begin(), letters.end());
    for (std::uint32_t seed = 0; seed < 200; ++seed) {
      // Two generators are seeded, so that the seed named in a failure message brings back the
      // same desk.
      engine::Random::InitState(seed);
      GameUtils::Random().Seed(seed);
      Desk desk;
      StackDeskLayout(desk, 50, 50, reverse).LayOutLevel(c.maxCols, c.answers, c.freeNum);
      const std::string where = c.answers.back() + " seed " + std::to_string(seed);
      ASSERT_LE(desk.Rows(), rows) << where << desk.Dump();
      std::string onDesk;
      for (const auto& col : desk.GetStackList())
        for (const auto& tile : col) onDesk += tile->ToString();
      std::sort(onDesk.begin(), onDesk.end());
      ASSERT_EQ(onDesk, letters) << where;
      // The bound ends a play that makes no progress. Reshuffles count as steps too, and a play
      // that runs out of them is caught by the check after the loop.
      for (int step = 0; step < 40 && !desk.GetLeftAnswersWord().empty(); ++step) {
        if (!StackDeskLayout::CanSpellAnswer(desk)) {
          StackDeskLayout(desk, 50, 50, reverse).Shuffle(c.freeNum);
          ASSERT_LE(desk.Rows(), rows) << where << " reshuffled" << desk.Dump();
          continue;
        }
        auto line = desk.FindOneLeftAnswer();
        ASSERT_TRUE(line) << where << desk.Dump();
        // The word has to be read before its tiles are taken, since the line covers only holes
        // afterwards. The fall comes next, so the following search sees settled columns.
        const std::string word = desk.GetWord(*line);
        desk.GetLetterBlocks(*line, true);
        desk.AdjustBlockPositions();
        ASSERT_TRUE(StackDeskLayout::RemoveAnswerFromLeft(desk, word)) << where;
      }
      EXPECT_TRUE(desk.GetLeftAnswersWord().empty()) << where;
    }
  }
}

// Level 1814 as it once shipped: its 30 letters fill the 30 places of five columns of six rows, and
// most starts find no draw that lays them all within the rows. Such a desk keeps the lowest of the
// draws it made (the last one stood up to 16 rows in these starts), on a new level and a reshuffle
// alike, with every tile of the level on it, the reshuffled ones the same tiles, and says so once.
TEST(StackDesk, ADeskNoDrawLaysWithinTheRowsKeepsItsLowestDraw) {
  const std::vector<std::string> answers = {"SPOON", "CREAM", "TABLE", "LACE", "POT", "GUEST", "TEA"};
  const auto reverse = StackDeskLayout::MakeAnswerReverseMap(answers, {1, 1, 1, 1, 0, 1, 1});
  const int rows = Desk::LimitRow(5);
  // Collects the addresses of the tiles, not their letters, so the test can tell whether a
  // reshuffle moves the same objects or makes new ones.
  auto tilesOf = [](const Desk& desk) {
    std::set<const LetterBlock*> tiles;
    for (const auto& col : desk.GetStackList())
      for (const auto& tile : col) tiles.insert(tile.get());
    return tiles;
  };
  // Counts the layouts where the last draw stood higher than the lowest. Only there does keeping
  // the lowest differ from simply keeping the last.
  int lastAboveLowest = 0;
  for (std::uint32_t seed = 0; seed < 20; ++seed) {
    engine::Random::InitState(seed);
    GameUtils::Random().Seed(seed);
    const std::string where = "seed " + std::to_string(seed);
    Desk desk;
    // The order matters: the reshuffle works on the desk that the new level has just filled.
    for (bool reshuffle : {false, true}) {
      SCOPED_TRACE(where + (reshuffle ? " reshuffled" : ""));
      qmtest::LogRecorder log;
      const std::set<const LetterBlock*> before = tilesOf(desk);
      std::vector<int> draws;
      StackDeskLayout layout(desk, 34, 48, reverse);
      // The hook is handed the height reached by each draw, which leaves a record of the draws
      // that were thrown away as well.
      layout.SetDrawHookForTesting([&draws](int laid) { draws.push_back(laid); });
      if (reshuffle) {
        layout.Shuffle(2);
        EXPECT_EQ(tilesOf(desk), before);
      } else {
        layout.LayOutLevel(5, answers, 2);
      }
      EXPECT_EQ(tilesOf(desk).size(), 30u);
      ASSERT_FALSE(draws.empty());
      // Draws go on only while they stand past the rows.
      EXPECT_TRUE(std::all_of(draws.begin(), draws.end() - 1, [rows](int laid) { return laid > rows; }));
      const int lowest = *std::min_element(draws.begin(), draws.end());
      const bool overflowing = lowest > rows;
      // A draw within the rows ends the drawing, so it is the last one. If none is, the desk has
      // to stand at the lowest height seen: heights of 9, 7 and 8 against 6 rows would leave it at
      // 7.
      EXPECT_EQ(desk.Rows(), overflowing ? lowest : draws.back()) << desk.Dump();
      EXPECT_EQ(log.CountContaining("no draw laid the answers within 6 rows"), overflowing ? 1 : 0);
      lastAboveLowest += overflowing && draws.back() > lowest;
    }
  }
  EXPECT_GT(lastAboveLowest, 0) << "no start's last draw stood above its lowest: the test shows nothing";
}

// The top row is printed first and letters come out in upper case. A missing tile prints as two
// spaces, so the top row has four of them, for two short columns, before its Z.
TEST(StackDesk, DumpDrawsFromTheTopRow) {
  Desk desk;
  FillDesk(desk, 4, {"ca", "T", "xyz"});
  EXPECT_EQ(desk.Dump(), "\n    Z\nA  Y\nCTX\n");
}

// Queries outside the desk, even with a negative column, answer no tile instead of failing. An
// index far past the end makes AddCol append at the right.
TEST(StackDesk, ShapeQueries) {
  Desk desk;
  FillDesk(desk, 3, {"AB", "CDE", "F"});
  EXPECT_EQ(desk.Cols(), 3);
  EXPECT_EQ(desk.Rows(), 3);
  EXPECT_EQ(desk.MinRows(), 1);
  EXPECT_EQ(desk.HighestCol(), 1);
  EXPECT_EQ(desk.GetLetterBlockValue(1, 2), "E");
  EXPECT_FALSE(desk.HasLetterBlock(2, 1));
  EXPECT_FALSE(desk.HasLetterBlock(-1, 0));
  EXPECT_EQ(desk.GetLetterBlock(5, 0), nullptr);
  desk.AddCol(99);
  EXPECT_EQ(Columns(desk), (std::vector<std::string>{"AB", "CDE", "F", ""}));
  Desk narrow;
  FillDesk(narrow, 5, {"AB"});
  // Columns not yet made count as having no height, so one column of two tiles under a limit of 5
  // gives 0.
  EXPECT_EQ(narrow.MinRows(), 0) << "fewer columns than the limit";

  using P = Desk::AnswerPosition;
  // The first line covers columns 0 to 2 of row 1. The downward line passes column 2, row 1 and
  // shares that tile, while the upward one stands in column 3, just past the end.
  EXPECT_TRUE(Desk::IsAnswerCross(P{Dir::LeftToRight, 0, 1, 3}, P{Dir::TopToBottom, 2, 2, 2}));
  EXPECT_FALSE(Desk::IsAnswerCross(P{Dir::LeftToRight, 0, 1, 3}, P{Dir::BottomToTop, 3, 0, 3}));
}

// The letters a line covers, read off the tiles themselves (not the desk's letter grid).
std::string ReadTiles(const Desk& desk, const Desk::AnswerPosition& line) {
  std::string word;
  for (int i = 0; i < line.count; ++i) {
    const auto p = Desk::LinePos(line, i);
    const LetterBlock* tile = desk.PeekLetterBlock(p.x, p.y);
    // A missing tile makes the whole line read as nothing, the same rule GetWord follows, so the
    // two results can be compared directly.
    if (!tile) return "";
    AppendLetterUnit(word, tile->Char);
  }
  return word;
}

// The search over the unspelled answers is kept per level (one trie, the last lines found): through
// whole plays it must answer as a fresh search over the unspelled words would, with the same one
// draw, after every crush, fall, reshuffle and answer spelled by its letter states.
TEST(StackDesk, TheLeftAnswerSearchAnswersAsAFreshSearchThroughAWholePlay) {
  const std::vector<std::vector<std::string>> levels = {
      {"SUN", "MOON", "STAR", "COMET", "PLANET", "SKY"},
      {"SEA", "SEASON", "TO", "SEA", "TOAST"},  // a prefix, a repeated answer
      {"CAT", "TAC", "ACT"},                    // one another's reversals
  };
  engine::Log::SetFilter(engine::LogLevel::Warning);
  for (std::size_t l = 0; l < levels.size(); ++l) {
    for (std::uint32_t seed = 1; seed <= 20; ++seed) {
      const std::string where = "level " + std::to_string(l) + " seed " + std::to_string(seed);
      engine::Random::InitState(seed);
      const auto reverse = StackDeskLayout::MakeAnswerReverseMap(levels[l], std::vector<int>(levels[l].size(), 1));
      Desk desk;
      StackDeskLayout(desk, 50, 50, reverse).LayOutLevel(7, levels[l], 3);
      for (int move = 0; move < 40 && !desk.GetLeftAnswers().empty(); ++move) {
        // With fewer than 100 moves to a play, each seed and move pair gets its own number.
        // Setting it again before each search starts them all from the same random state.
        const std::uint32_t draw = seed * 100 + static_cast<std::uint32_t>(move);
        engine::Random::InitState(draw);
        const auto expected = desk.FindOneAnswer(desk.GetLeftAnswersWord());
        // The value drawn after the search shows how far the generator has moved. If the kept
        // search used more or fewer draws than the fresh one, its next value would be expected to
        // differ.
        const float nextExpected = engine::Random::Value();
        // The second ask comes with the desk unchanged, so it covers lines kept from the first. It
        // must still draw, and draw alike.
        for (int again = 0; again < 2; ++again) {
          engine::Random::InitState(draw);
          EXPECT_EQ(desk.FindOneLeftAnswer(), expected) << where << " move " << move << " ask " << again;
          EXPECT_EQ(engine::Random::Value(), nextExpected) << where << ": not one draw";
        }
        if (!expected) {
          StackDeskLayout(desk, 50, 50, reverse).Shuffle(3);
          continue;
        }
        const std::string word = desk.GetWord(*expected);
        ASSERT_EQ(word, ReadTiles(desk, *expected)) << where;
        desk.GetLetterBlocks(*expected, true);
        desk.AdjustBlockPositions();
        // Even moves mark the answer through the layout and odd ones set its letter states
        // directly. The kept search has to notice both, or it would go on offering a word that is
        // already spelled.
        if (move % 2 == 0) {
          ASSERT_TRUE(StackDeskLayout::RemoveAnswerFromLeft(desk, word)) << where;
        } else {
          // Spelled letter by letter, as the states of a restored answer may say.
          Desk::AnswerData* answer = nullptr;
          for (auto& a : desk.GetAnswersData()) {
            // Takes the first open answer with this word. One level holds SEA twice, and each
            // removal may settle only one of them.
            if (!a.IsSpelled() && a.Answer() == word) answer = answer ? answer : &a;
          }
          ASSERT_NE(answer, nullptr) << where;
          for (int i = 0; i < answer->GetLettersCount(); ++i) answer->SetLetterState(i, Desk::LetterState::Spelled);
          EXPECT_TRUE(answer->IsSpelled()) << where;
        }
      }
      EXPECT_TRUE(desk.GetLeftAnswers().empty()) << where << ": the play did not end";
    }
  }
  engine::Log::SetFilter(engine::LogLevel::Info);
}

// In a snapshot 2 stands for a spelled letter. The mark has to move both ways: one letter set back
// to hinted takes it from CAT, and the last open letter gives it to DOG. This holds for states
// loaded from a snapshot as well as for those set later.
TEST(StackDesk, TheSpelledMarkFollowsTheStatesHoweverTheyAreSet) {
  Desk desk;
  FillDesk(desk, 4, {"CAT", "DOG"});
  Desk::Json json = desk.ToJSON();
  json["answersData"] = {{{"answer", "CAT"}, {"states", {2, 2, 2}}}, {{"answer", "DOG"}, {"states", {2, 0, 2}}}};
  ASSERT_TRUE(desk.FromJSON(json));
  EXPECT_TRUE(desk.GetAnswersData()[0].IsSpelled());
  EXPECT_FALSE(desk.GetAnswersData()[1].IsSpelled());
  desk.GetAnswersData()[0].SetLetterState(1, Desk::LetterState::Hinted);
  EXPECT_FALSE(desk.GetAnswersData()[0].IsSpelled());
  desk.GetAnswersData()[1].SetLetterState(1, Desk::LetterState::Spelled);
  EXPECT_TRUE(desk.GetAnswersData()[1].IsSpelled());
  EXPECT_TRUE(Desk::AnswerData().IsSpelled()) << "an answer without letters has nothing left to spell";
}

}  // namespace
