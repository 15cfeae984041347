/*
 * Checks the counters of PuzzleRecord and ComboRecord, and how each write is counted on the owning
 * user data. The owner's version is the measure throughout: a test notes it, calls a method, and
 * compares the difference with the number of writes expected. PuzzleRecord already counts while it
 * is constructed, so the starting version has to be read after that.
 */
#include "data/puzzle_record.h"

#include <gtest/gtest.h>

#include "data/user_data_base.h"

namespace {

// An owner that only counts.
class CountingOwner : public UserDataBase {};

}  // namespace

TEST(PuzzleRecord, ResetValuesAndCounting) {
  CountingOwner owner;
  PuzzleRecord record(&owner);
  EXPECT_EQ(owner.Version(), 6);  // construction resets through the six setters
  EXPECT_EQ(record.Level(), 1);
  EXPECT_EQ(record.MaxLevel(), 1);
  EXPECT_EQ(record.MaxClearLevel(), 0);
  EXPECT_EQ(record.LastPlayLevel(), -1);

  int calls = 0;
  owner.AddDirtyListener([&] { ++calls; });
  record.SetLevel(4);
  record.SetLastPlayLevel(4);
  // The listener was added after construction, so it hears two of the eight writes: the six resets
  // came before it.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(owner.Version(), 8);

  PuzzleRecord orphan(nullptr);
  orphan.SetLevel(3);  // no owner: nothing to count on
  EXPECT_EQ(orphan.Level(), 3);
}

TEST(PuzzleRecord, PassLevelOnlyMovesForward) {
  CountingOwner owner;
  PuzzleRecord record(&owner);
  const auto before = owner.Version();
  EXPECT_TRUE(record.PassLevel(5));
  EXPECT_EQ(owner.Version(), before + 2);
  // A level equal to or below the highest one cleared returns false and writes nothing, so
  // replaying an old level does not mark the data as changed.
  EXPECT_FALSE(record.PassLevel(5));
  EXPECT_FALSE(record.PassLevel(3));
  EXPECT_EQ(record.MaxClearLevel(), 5);
  EXPECT_EQ(owner.Version(), before + 2);
}

TEST(PuzzleRecord, UnlockTill) {
  // The first two fields set up the record, the next two are the arguments of UnlockTill, and the
  // rest is what must come out.
  struct Case {
    int maxLevel, maxPassSmall, level, passSmall;
    bool unlocked;
    int maxAfter, counts;
  };
  // A call that unlocks nothing still counts two writes, and an unlock adds three. In the last row
  // level 7 equals the maximum, but 2 small levels beat 1, so it unlocks while the maximum stays
  // 7.
  const Case cases[] = {
      {7, 0, 7, 0, false, 7, 2},  // same point: moves level but unlocks nothing
      {7, 0, 3, 0, false, 7, 2},  // lower: level goes back, the maximum stays
      {7, 0, 8, 0, true, 8, 5},
      {7, 1, 7, 2, true, 7, 5},  // same level, more small levels
  };
  for (const Case& c : cases) {
    CountingOwner owner;
    PuzzleRecord record(&owner);
    record.SetMaxLevel(c.maxLevel);
    record.SetMaxPassSmallCount(c.maxPassSmall);
    // Read after the two setters, so that only the writes of UnlockTill are in the difference.
    const auto before = owner.Version();
    EXPECT_EQ(record.UnlockTill(c.level, c.passSmall), c.unlocked) << c.level;
    EXPECT_EQ(record.Level(), c.level);
    EXPECT_EQ(record.PassSmallCount(), c.passSmall);
    EXPECT_EQ(record.MaxLevel(), c.maxAfter);
    EXPECT_EQ(owner.Version() - before, c.counts);
  }
}

TEST(PuzzleRecord, JsonRoundTripAndPartialLoad) {
  CountingOwner owner;
  PuzzleRecord record(&owner);
  record.SetLevel(12);
  record.SetMaxLevel(13);
  record.SetMaxClearLevel(11);
  record.SetLastPlayLevel(12);
  record.SetPassSmallCount(1);
  record.SetMaxPassSmallCount(2);
  // Compared as text, so the names of the keys and their order are fixed as well as the values.
  EXPECT_EQ(
      record.ToJSON().dump(),
      R"({"level":12,"maxLevel":13,"maxClearLevel":11,"lastPlayLevel":12,"passSmallCount":1,"maxPassSmallCount":2})");

  PuzzleRecord copy(&owner);
  const auto before = owner.Version();
  EXPECT_TRUE(copy.FromJSON(record.ToJSON()));
  EXPECT_EQ(owner.Version() - before, 6);
  EXPECT_EQ(copy.ToJSON(), record.ToJSON());

  // Without "lastPlayLevel" the three level counters load and the rest stays.
  PuzzleRecord partial(&owner);
  // False does not mean untouched: loading stops at the missing key, so the values before it are
  // kept and the 3 for "passSmallCount" is not read.
  EXPECT_FALSE(
      partial.FromJSON(Nivra::Json::parse(R"({"level":9,"maxLevel":9,"maxClearLevel":8,"passSmallCount":3})")));
  EXPECT_EQ(partial.Level(), 9);
  EXPECT_EQ(partial.MaxLevel(), 9);
  EXPECT_EQ(partial.MaxClearLevel(), 8);
  EXPECT_EQ(partial.LastPlayLevel(), -1);
  EXPECT_EQ(partial.PassSmallCount(), 0);
}

TEST(ComboRecord, CountsAndLoads) {
  CountingOwner owner;
  ComboRecord combo(&owner);
  EXPECT_EQ(owner.Version(), 0);
  combo.SetCombo(4);
  EXPECT_EQ(owner.Version(), 1);
  EXPECT_EQ(combo.ToJSON().dump(), R"({"combo":4})");
  EXPECT_FALSE(combo.FromJSON(Nivra::Json::parse(R"({"other":1})")));
  EXPECT_EQ(combo.Combo(), 4);
  EXPECT_TRUE(combo.FromJSON(Nivra::Json::parse(R"({"combo":2})")));
  EXPECT_EQ(combo.Combo(), 2);
  combo.Reset();
  EXPECT_EQ(combo.Combo(), 0);
  // One write each for SetCombo, the load that worked and Reset; construction and the failed load
  // add none.
  EXPECT_EQ(owner.Version(), 3);
}
