// The shipped level bundle, as the build wrote it into the streaming assets.

#include <gtest/gtest.h>

#include <set>

#include "data/puzzle_manager.h"
#include "data/stack_puzzle_data.h"
#include "engine/storage.h"
#include "support/core_scene_test.h"

namespace {

class PuzzleBundleTest : public qmtest::CoreSceneTest {
 protected:
  PuzzleBundleTest() : saved_(engine::Storage::StreamingAssetsPath()) { engine::Storage::SetStreamingAssetsPath(QM_ASSETS_DIR); }
  ~PuzzleBundleTest() override { engine::Storage::SetStreamingAssetsPath(saved_); }
  std::filesystem::path saved_;
};

TEST_F(PuzzleBundleTest, TheBuiltBundleServesThreeThousandPlayableLevels) {
  bool done = false;
  std::string failure;
  PuzzleManager* pm = PuzzleManager::Instance();
  pm->Init(0, [&done] { done = true; }, nullptr, [&failure](const std::string& m) { failure = m; });
  for (int i = 0; i < 10 && pm->IsLoading(); ++i) Step();
  ASSERT_TRUE(done) << failure;
  ASSERT_EQ(pm->LevelCount(), 3000u);
  EXPECT_GT(pm->WordCount(), 40000u);
  EXPECT_FALSE(pm->IsInWordSet("cat"));
  EXPECT_FALSE(pm->IsInWordSet("AB")) << "two-letter words are never extra words";

  int earlyAnswers = 0;
  int lateAnswers = 0;
  for (int level = 1; level <= 3000; ++level) {
    const StackBinaryLevelData* record = pm->GetBinaryLevelData(PuzzleType::MainStack, level);
    ASSERT_NE(record, nullptr) << level;
    ASSERT_GE(record->answers.size(), 2u) << level;
    EXPECT_EQ(record->reverse.size(), record->answers.size());
    EXPECT_FALSE(record->sentence.empty());
    std::set<std::string> unique(record->answers.begin(), record->answers.end());
    EXPECT_EQ(unique.size(), record->answers.size()) << "duplicate answer in level " << level;
    for (const auto& a : record->answers) {
      EXPECT_GE(a.size(), 3u);
      EXPECT_LE(static_cast<int>(a.size()), record->maxCols) << a << " in level " << level;
      EXPECT_EQ(a.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << a;
      EXPECT_TRUE(pm->IsInWordSet(a)) << a;
    }
    if (level <= 300) earlyAnswers += static_cast<int>(record->answers.size());
    if (level > 2700) lateAnswers += static_cast<int>(record->answers.size());
  }
  EXPECT_GT(lateAnswers, earlyAnswers * 2) << "later levels have more answers";

  auto data = pm->GetPuzzleData(PuzzleType::MainStack, 3000, 0);
  ASSERT_NE(data, nullptr);
  EXPECT_TRUE(static_cast<StackPuzzleData&>(*data).CanSpellAnswer());
}

}  // namespace
