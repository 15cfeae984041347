/*
 * Checks how PuzzleManager loads its levels and word list from a bundle, and how it saves and
 * resumes a snapshot. A loading test puts a bundle into a temporary streaming folder, or leaves it
 * out, then runs Load, which starts the manager and steps the scene until loading ends. The
 * callbacks write into the fixture's completed and progress, which show how far a run came. The
 * bundle has to be on disk before Load is called.
 */
#include "data/puzzle_manager.h"

#include <gtest/gtest.h>

#include "core/asset_bundle_file.h"
#include "core/encryptor_decryptor.h"
#include "data/stack_puzzle_data.h"
#include "data/stack_puzzle_model.h"
#include "engine/storage.h"
#include "framework/asset_loader.h"
#include "stack_puzzle_fixture.h"
#include "support/core_scene_test.h"
#include "support/log_recorder.h"

namespace {

using XOREncryption::EncryptorDecryptor;

class PuzzleManagerTest : public qmtest::CoreSceneTest {
 protected:
  PuzzleManagerTest() : savedStreaming_(engine::Storage::StreamingAssetsPath()) {
    engine::Storage::SetStreamingAssetsPath(streaming_.Path());
  }
  // The old path is put back before the members are destroyed, so the setting does not go on
  // pointing at a removed temporary folder.
  ~PuzzleManagerTest() override { engine::Storage::SetStreamingAssetsPath(savedStreaming_); }

  // Every record holds the same three answers, keyed by the level number as text from "1" up to
  // count. The mask goes on last, since it works on the finished bytes.
  static BinaryUtils::Bytes LevelFile(int count) {
    StackBinaryLevelsData table;
    for (int level = 1; level <= count; ++level) {
      StackBinaryLevelData record;
      record.FromJSON(qmtest::StackRecord({"PEAR", "FIG", "LIME"}, 4));
      table.levelsData.Set(std::to_string(level), record);
    }
    auto bytes = table.ToBytes();
    EncryptorDecryptor::EncryptDecryptBytesInPlace(bytes, EncryptorDecryptor::SaveMask());
    return bytes;
  }

  // Leaving out the word list still writes the levels entry, so a test can take away one part
  // alone. A failed assertion here ends only this helper, not the test that called it.
  void WriteBundle(bool withWordList, BinaryUtils::Bytes levels) {
    Nivra::AssetBundle bundle(PuzzleManager::BUNDLE_NAME);
    const std::string words = "PEAR\nFIG\nLIME\nPEARL\nRAIL\n";
    if (withWordList) bundle.Add("wordlist", Nivra::AssetBundle::EntryKind::Text, {words.begin(), words.end()});
    bundle.Add("main_stack_levels", Nivra::AssetBundle::EntryKind::Bytes, std::move(levels));
    BinaryUtils::Bytes out;
    ASSERT_TRUE(AssetBundleFile::Write(bundle, out));
    ASSERT_TRUE(
        engine::AtomicWriteFile(streaming_.Path() / PuzzleManager::BUNDLE_NAME, std::string(out.begin(), out.end())));
  }

  // Runs the loading task to its end; false when it never ended.
  bool Load(PuzzleManager::OnFailed onFailed = {}) {
    PuzzleManager::Instance()->Init(
        2, [this] { ++completed; }, [this](float p) { progress.push_back(p); }, std::move(onFailed));
    // The cap of 20 steps makes a task that never ends return false instead of hanging the test. A
    // load that ends in failure still returns true.
    for (int i = 0; i < 20 && PuzzleManager::Instance()->IsLoading(); ++i) Step();
    return !PuzzleManager::Instance()->IsLoading();
  }

  qmtest::TempDir streaming_;
  std::filesystem::path savedStreaming_;
  int completed = 0;
  std::vector<float> progress;
};

TEST_F(PuzzleManagerTest, LoadsTheBundleWithThreeProgressSteps) {
  WriteBundle(true, LevelFile(12));
  ASSERT_TRUE(Load());
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(progress, (std::vector<float>{1.0f / 3.0f, 2.0f / 3.0f, 1.0f}));
  PuzzleManager* pm = PuzzleManager::Instance();
  EXPECT_EQ(pm->GroupId(), 2);
  EXPECT_EQ(pm->LevelCount(), 12u);
  EXPECT_TRUE(pm->IsInWordSet("PEARL"));
  EXPECT_FALSE(pm->IsInWordSet("pearl"));
  EXPECT_EQ(pm->LoadError(), "");
  // The bundle was released once read.
  EXPECT_EQ(Nivra::Asset::Loader::Instance()->LoadedCount(), 0u);

  // The limit is fixed and does not follow the bundle: 12 levels were loaded, yet the answer is
  // 3000, and level 3001 is refused below.
  EXPECT_EQ(pm->GetMaxLevel(PuzzleType::MainStack), 3000);
  EXPECT_EQ(pm->GetMaxLevel(PuzzleType::MainCross), 0);
  EXPECT_EQ(pm->GetPuzzleData(PuzzleType::MainConnect, 1, 0), nullptr);
  EXPECT_EQ(pm->GetPuzzleData(PuzzleType::MainStack, 3001, 0), nullptr);
  ASSERT_NE(pm->GetBinaryLevelData(PuzzleType::MainStack, 12), nullptr);
  EXPECT_EQ(pm->GetBinaryLevelData(PuzzleType::MainStack, 12)->answers.size(), 3u);

  auto a = pm->GetPuzzleData(PuzzleType::MainStack, 5, 0);
  auto b = pm->GetPuzzleData(PuzzleType::MainStack, 5, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->GetId(), 5);
  EXPECT_NE(&static_cast<StackPuzzleData&>(*a).GetDeskData(), &static_cast<StackPuzzleData&>(*b).GetDeskData());

  // The models judge extra words against the loaded list.
  StackPuzzleModel model;
  model.Init(a.get());
  // RAIL is in the word list and is no answer of the level; LIAR has the same letters but is not
  // in the list.
  EXPECT_TRUE(model.IsExtraWord("RAIL"));
  EXPECT_FALSE(model.IsExtraWord("LIAR"));
}

TEST_F(PuzzleManagerTest, WithoutTheBundleStartUpStillCompletes) {
  qmtest::LogRecorder log;
  ASSERT_TRUE(Load());
  EXPECT_EQ(completed, 1);
  // Only the first of the three steps is reported, although the completion callback is called.
  EXPECT_EQ(progress, std::vector<float>{1.0f / 3.0f});
  EXPECT_EQ(PuzzleManager::Instance()->GetPuzzleData(PuzzleType::MainStack, 1, 0), nullptr);
  EXPECT_FALSE(PuzzleManager::Instance()->IsInWordSet("PEAR"));
  EXPECT_TRUE(log.Contains("puzzle.bundle"));
}

TEST_F(PuzzleManagerTest, ABundleWithoutAWordListStillFinishesLoading) {
  qmtest::LogRecorder log;
  WriteBundle(false, LevelFile(3));
  ASSERT_TRUE(Load());
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(progress.size(), 3u);
  EXPECT_EQ(PuzzleManager::Instance()->LevelCount(), 3u);
  EXPECT_FALSE(PuzzleManager::Instance()->IsInWordSet("PEAR"));
  EXPECT_TRUE(log.Contains("no extra words"));
}

TEST_F(PuzzleManagerTest, AnUnreadableLevelFileFailsTheStepWithAReason) {
  qmtest::LogRecorder log;
  BinaryUtils::Bytes damaged = LevelFile(3);
  // Cut after masking and before bundling, so the bundle itself stays whole and only its levels
  // entry is too short.
  damaged.resize(damaged.size() / 2);
  WriteBundle(true, damaged);
  std::string failure;
  ASSERT_TRUE(Load([&failure](const std::string& message) { failure = message; }));
  EXPECT_EQ(completed, 0);
  EXPECT_NE(failure.find("Stack levels cannot be read"), std::string::npos) << failure;
  EXPECT_EQ(PuzzleManager::Instance()->LoadError(), failure);
  EXPECT_EQ(PuzzleManager::Instance()->GetPuzzleData(PuzzleType::MainStack, 1, 0), nullptr);
  // The word list still decides extra words.
  EXPECT_TRUE(PuzzleManager::Instance()->IsInWordSet("RAIL"));
}

TEST_F(PuzzleManagerTest, ASnapshotResumesOnlyItsOwnLevelAndSmallLevel) {
  WriteBundle(true, LevelFile(12));
  ASSERT_TRUE(Load());
  PuzzleManager* pm = PuzzleManager::Instance();
  auto data = pm->GetPuzzleData(PuzzleType::MainStack, 11, 0);
  // The 2 marks this puzzle: finding it again after the resume shows that the state came through
  // the snapshot.
  static_cast<StackPuzzleData&>(*data).SetHint1(2);
  ASSERT_TRUE(pm->SaveSnapshot(PuzzleType::MainStack, *data));
  EXPECT_EQ(PuzzleManager::SnapshotPath(PuzzleType::MainStack).filename(), "main_stack12.snapshot");
  EXPECT_EQ(pm->TryGetSnapshotLevelId(PuzzleType::MainStack), 11);

  // One thing differs in each call: the level, the small level, then the mode. A refusal does not
  // use up the snapshot, as the matching call after them still gets it.
  EXPECT_EQ(pm->TryResumeSnapshot<StackPuzzleData>(PuzzleType::MainStack, 12, 0), nullptr);
  EXPECT_EQ(pm->TryResumeSnapshot<StackPuzzleData>(PuzzleType::MainStack, 11, 1), nullptr);
  EXPECT_EQ(pm->TryResumeSnapshot<StackPuzzleData>(PuzzleType::MainCross, 11, 0), nullptr);
  auto resumed = pm->TryResumeSnapshot<StackPuzzleData>(PuzzleType::MainStack, 11, 0);
  ASSERT_NE(resumed, nullptr);
  EXPECT_EQ(resumed->Hint1(), 2);

  pm->ClearSnapshot(PuzzleType::MainStack);
  EXPECT_EQ(pm->TryResumeSnapshot<StackPuzzleData>(PuzzleType::MainStack, 11, 0), nullptr);
  EXPECT_EQ(pm->TryGetSnapshotLevelId(PuzzleType::MainStack), -1);
}

TEST_F(PuzzleManagerTest, ADamagedSnapshotFileResumesNothing) {
  qmtest::LogRecorder log;
  // The bytes are a UTF-8 byte order mark followed by text that is no JSON, so the file is there
  // but cannot be parsed.
  ASSERT_TRUE(engine::AtomicWriteFile(PuzzleManager::SnapshotPath(PuzzleType::MainStack), "\xEF\xBB\xBFnot json"));
  EXPECT_EQ(PuzzleManager::Instance()->TryResumeSnapshot<StackPuzzleData>(PuzzleType::MainStack, 1, 0), nullptr);
  EXPECT_EQ(PuzzleManager::Instance()->TryGetSnapshotLevelId(PuzzleType::MainStack), -1);
}

}  // namespace
