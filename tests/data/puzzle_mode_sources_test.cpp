/*
 * Checks that modes other than Stack get their levels and records from registered sources, and
 * that a mode's record file keeps progress across saves, holds and data folders. PuzzleManager and
 * UserData are asked as usual and pass the question on to the source, while the Stack mode keeps
 * its own answers whatever is registered. The sources are shared by the whole process, so the
 * fixture takes them out after each test.
 */
#include "data/puzzle_mode_sources.h"

#include <gtest/gtest.h>

#include "data/mode_record_file.h"
#include "data/puzzle_manager.h"
#include "data/user_data.h"
#include "engine/storage.h"
#include "support/core_scene_test.h"
#include "support/temp_dir.h"

namespace {

class PuzzleModeSourcesTest : public qmtest::CoreSceneTest {
 protected:
  // The registered functions hold references to locals of the test body, so they must not stay
  // behind for a later test to call.
  ~PuzzleModeSourcesTest() override {
    PuzzleModeSources::Unregister(PuzzleType::MainCross);
    PuzzleModeSources::Unregister(PuzzleType::MainStack);
  }
};

TEST_F(PuzzleModeSourcesTest, ARegisteredModeIsAnsweredForAndTheStackModeStaysItsOwn) {
  PuzzleManager* puzzles = PuzzleManager::Instance();
  UserData user;
  PuzzleRecord crossRecord(nullptr);
  int asked = 0;
  PuzzleModeSources::Register(PuzzleType::MainCross,
                              {.maxLevel = [] { return 7; },
                               .puzzleData = [&asked](int, int) -> std::unique_ptr<BasePuzzleData> {
                                 // The source returns null, as a missing puzzle would, so the
                                 // counter is what proves that it was asked.
                                 ++asked;
                                 return nullptr;
                               },
                               .record = [&crossRecord] { return &crossRecord; },
                               .saveRecord = [] { return RecordWrite::Written; }});
  // A source for the Stack mode would hide the bundle's levels and the player data's record.
  PuzzleModeSources::Register(PuzzleType::MainStack, {.maxLevel = [] { return 1; }});

  EXPECT_EQ(puzzles->GetMaxLevel(PuzzleType::MainCross), 7);
  EXPECT_EQ(user.GetPuzzleRecord(PuzzleType::MainCross), &crossRecord);
  EXPECT_EQ(puzzles->GetPuzzleData(PuzzleType::MainCross, 3, 0), nullptr);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(PuzzleModeSources::SaveRecord(PuzzleType::MainCross), RecordWrite::Written);
  EXPECT_EQ(puzzles->GetMaxLevel(PuzzleType::MainStack), PuzzleManager::MAX_MAIN_STACK_LEVEL);
  EXPECT_NE(user.GetPuzzleRecord(PuzzleType::MainStack), nullptr);

  // A mode without a source, or with an empty part, has nothing.
  PuzzleModeSources::Register(PuzzleType::MainCross, {.maxLevel = [] { return 2; }});
  // Registering again replaces the whole source instead of merging: the record and save functions
  // given earlier are gone.
  EXPECT_EQ(user.GetPuzzleRecord(PuzzleType::MainCross), nullptr);
  EXPECT_EQ(PuzzleModeSources::SaveRecord(PuzzleType::MainCross), RecordWrite::NoRecord);
  PuzzleModeSources::Unregister(PuzzleType::MainCross);
  EXPECT_EQ(puzzles->GetMaxLevel(PuzzleType::MainCross), 0);
  // Values outside the enumeration get the same empty answers as a mode without a source.
  EXPECT_EQ(puzzles->GetMaxLevel(static_cast<PuzzleType>(-1)), 0);
  EXPECT_EQ(user.GetPuzzleRecord(static_cast<PuzzleType>(9)), nullptr);
}

TEST_F(PuzzleModeSourcesTest, ARecordFileKeepsItsModesProgressPerDataFolder) {
  ModeRecordFile file("/test_mode_record.json");
  file.Record().UnlockTill(4, 2);
  file.Record().PassLevel(3);
  ASSERT_EQ(file.Save(), RecordWrite::Written);

  // After the reset the values can only come from the file, so the checks below read back what
  // Save wrote.
  file.Reset();
  EXPECT_EQ(file.Record().Level(), 4);
  EXPECT_EQ(file.Record().MaxClearLevel(), 3);
  EXPECT_EQ(file.Record().PassSmallCount(), 2);

  // Held for the player data of a clear, the file stays as it stands and the write says it was held.
  bool booked = false;
  file.HoldUntil([&booked] { return booked; });
  file.Record().PassLevel(4);
  // The condition is asked at each save. A second ModeRecordFile on the same name shows what is on
  // disk: still 3, while the record in memory has moved on to 4.
  EXPECT_EQ(file.Save(), RecordWrite::Held);
  EXPECT_EQ(ModeRecordFile("/test_mode_record.json").Record().MaxClearLevel(), 3);
  booked = true;
  EXPECT_EQ(file.Save(), RecordWrite::Written);
  EXPECT_EQ(ModeRecordFile("/test_mode_record.json").Record().MaxClearLevel(), 4);

  // Another data folder (another profile) starts from a fresh record, without a reset.
  const std::filesystem::path mine = engine::Storage::PersistentDataPath();
  qmtest::TempDir other;
  engine::Storage::SetPersistentDataPath(other.Path());
  EXPECT_EQ(file.Record().Level(), 1);
  EXPECT_EQ(file.Record().MaxClearLevel(), 0);
  engine::Storage::SetPersistentDataPath(mine);
  // Going back to the first folder finds its own 4 again, so the look at the other folder neither
  // carried progress over nor lost it.
  EXPECT_EQ(file.Record().MaxClearLevel(), 4);
}

}  // namespace
