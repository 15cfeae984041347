/*
 * Tests a stack puzzle level as a whole: laid out from a level record, saved to a snapshot, and
 * resumed from one that is whole, has a damaged desk or is no object at all. Each case fills a
 * StackPuzzleData and reads back its ids, counters, found words or desk. Where the desk is laid
 * out anew, the tiles are counted instead of compared by place.
 */
#include "data/stack_puzzle_data.h"

#include <gtest/gtest.h>

#include "desk_fixture.h"
#include "stack_puzzle_fixture.h"
#include "support/log_recorder.h"
#include "support/scene_fixture.h"

namespace {

using qmtest::Columns;

class StackPuzzleDataTest : public qmtest::SceneTest {};

TEST_F(StackPuzzleDataTest, InitFillsTheLevelAndLaysEveryAnswerOut) {
  StackPuzzleData data;
  data.Init(PuzzleType::MainStack, 7, 0, qmtest::StackRecord({"PEAR", "FIG", "LIME", "PLUM"}, 5, 2));
  EXPECT_EQ(data.GetId(), 7);
  EXPECT_EQ(data.Sentence(), "Fruit at the market");
  EXPECT_EQ(data.MaxCols(), 5);
  EXPECT_EQ(data.Hint1() + data.Hint2() + data.Hint3(), 0);
  int tiles = 0;
  for (const auto& col : data.GetDeskData().GetStackList()) tiles += static_cast<int>(col.size());
  // One tile per letter of the four answers, 15 in all, wherever the layout put them.
  EXPECT_EQ(tiles, 4 + 3 + 4 + 4);
  EXPECT_EQ(data.GetDeskData().GetAnswersData().size(), 4u);
  EXPECT_TRUE(data.CanSpellAnswer());
}

TEST_F(StackPuzzleDataTest, ASnapshotResumesTheDeskCountersAndFoundWords) {
  // Columns are written floor first, so row 0 reads CATS and row 1 reads DOG. The states 2, 2, 2
  // mark CAT as spelled, which the last check expects to survive the round trip.
  auto data = qmtest::StackLevel(qmtest::StackSnapshot({"CAT", "DOG"}, {"CD", "AO", "TG", "S"}, 5, 11, 2, {{2, 2, 2}}));
  data->SetHint1(2);
  data->SetHint2(1);
  data->SetHint3(4);
  data->ExtraFound()["CATS"] = 2;
  data->SetWordFound({"CAT", "CATS"});

  StackPuzzleData resumed;
  resumed.FromSnapshot(data->ToSnapshot());
  EXPECT_EQ(resumed.GetId(), 11);
  EXPECT_EQ(resumed.GetSmallId(), 2);
  EXPECT_EQ(resumed.Hint1(), 2);
  EXPECT_EQ(resumed.Hint2(), 1);
  EXPECT_EQ(resumed.Hint3(), 4);
  EXPECT_EQ(resumed.ExtraFound().at("CATS"), 2);
  EXPECT_EQ(resumed.WordFound(), data->WordFound());
  EXPECT_EQ(Columns(resumed.GetDeskData()), Columns(data->GetDeskData()));
  EXPECT_TRUE(resumed.GetDeskData().GetAnswersData()[0].IsSpelled());
}

TEST_F(StackPuzzleDataTest, ASnapshotWithoutAReadableDeskIsLaidOutAfresh) {
  Nivra::Json damaged = qmtest::StackSnapshot({"CAT", "DOG"}, {"CD", "AO", "TG"}, 5);
  // A number stands where the list of columns belongs. Only the desk part is spoilt, so the id,
  // hints and found words must still be read.
  damaged["deskData"]["stackList"] = 17;
  Nivra::Json missing = qmtest::StackSnapshot({"CAT", "DOG"}, {"CD", "AO", "TG"}, 5);
  missing.erase("deskData");
  // A desk without a column would lose every tile at its next reshuffle.
  Nivra::Json noColumns = qmtest::StackSnapshot({"CAT", "DOG"}, {"CD", "AO", "TG"}, 5);
  noColumns["deskData"]["maxCols"] = 0;
  for (Nivra::Json snapshot : {damaged, missing, noColumns}) {
    snapshot["hint2"] = 3;
    snapshot["wordsFound"] = {"CAT"};
    qmtest::LogRecorder log;
    StackPuzzleData data;
    data.FromSnapshot(snapshot);
    EXPECT_EQ(data.GetId(), 1);
    EXPECT_EQ(data.Hint2(), 3);
    EXPECT_EQ(data.WordFound(), std::vector<std::string>{"CAT"});
    int tiles = 0;
    for (const auto& col : data.GetDeskData().GetStackList()) tiles += static_cast<int>(col.size());
    EXPECT_EQ(tiles, 6);
    EXPECT_TRUE(log.Contains("afresh"));
    // One of the three snapshots carried a desk limit of 0, so the 5 has to come from the level
    // part.
    EXPECT_EQ(data.GetDeskData().GetMaxCols(), 5) << "the level's own limit";
    data.Shuffle();
    tiles = 0;
    for (const auto& col : data.GetDeskData().GetStackList()) tiles += static_cast<int>(col.size());
    EXPECT_EQ(tiles, 6) << "a reshuffle keeps every tile";
  }
}

TEST_F(StackPuzzleDataTest, AnUnreadableSnapshotHasNoLevel) {
  qmtest::LogRecorder log;
  StackPuzzleData data;
  data.FromSnapshot(Nivra::Json::array());
  EXPECT_EQ(data.GetId(), -1);
  EXPECT_EQ(data.GetSmallId(), -1);
}

}  // namespace
