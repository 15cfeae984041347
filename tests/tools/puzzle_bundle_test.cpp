// The shipped level bundle, as the build wrote it into the streaming assets.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>

#include "core/asset_bundle_file.h"
#include "core/game_utils.h"
#include "data/puzzle_manager.h"
#include "data/stack_puzzle_data.h"
#include "engine/random.h"
#include "engine/storage.h"
#include "support/core_scene_test.h"

namespace {

// The streaming assets path is global, so the fixture saves it and puts it back for the tests that
// follow. The initialiser runs before the constructor's body, so saved_ holds the old path and not
// the new one.
class PuzzleBundleTest : public qmtest::CoreSceneTest {
 protected:
  PuzzleBundleTest() : saved_(engine::Storage::StreamingAssetsPath()) {
    engine::Storage::SetStreamingAssetsPath(QM_ASSETS_DIR);
  }
  ~PuzzleBundleTest() override { engine::Storage::SetStreamingAssetsPath(saved_); }
  std::filesystem::path saved_;
};

TEST_F(PuzzleBundleTest, TheBuiltBundleServesThreeThousandPlayableLevels) {
  bool done = false;
  std::string failure;
  PuzzleManager* pm = PuzzleManager::Instance();
  pm->Init(
      0, [&done] { done = true; }, nullptr, [&failure](const std::string& m) { failure = m; });
  // Loading goes on over several steps. The limit of ten turns a load that does not finish into a
  // failed assertion instead of an endless loop.
  for (int i = 0; i < 10 && pm->IsLoading(); ++i) Step();
  ASSERT_TRUE(done) << failure;
  ASSERT_EQ(pm->LevelCount(), 3000u);
  EXPECT_GT(pm->WordCount(), 40000u);
  EXPECT_FALSE(pm->IsInWordSet("cat")) << "the list is upper case";
  EXPECT_FALSE(pm->IsInWordSet("AB")) << "two-letter words are never extra words";

  // Keyed by set, so the same answers in another order count as a repeat.
  std::map<std::set<std::string>, int> answerSets;
  std::map<std::string, int> lastSeen;
  std::size_t previousCount = 0;
  int earlyAnswers = 0;
  int lateAnswers = 0;
  for (int level = 1; level <= 3000; ++level) {
    const StackBinaryLevelData* record = pm->GetBinaryLevelData(PuzzleType::MainStack, level);
    // The record is dereferenced below, so a missing level has to end the test here.
    ASSERT_NE(record, nullptr) << level;
    ASSERT_GE(record->answers.size(), 2u) << level;
    EXPECT_EQ(record->reverse.size(), record->answers.size());
    EXPECT_FALSE(record->sentence.empty());
    std::set<std::string> unique(record->answers.begin(), record->answers.end());
    EXPECT_EQ(unique.size(), record->answers.size()) << "duplicate answer in level " << level;
    // When the set is already there, emplace leaves the old entry alone and returns it, so
    // same->second is the earlier level for the message.
    auto [same, added] = answerSets.emplace(unique, level);
    EXPECT_TRUE(added) << "level " << level << " has the answers of level " << same->second;
    // A title seen at level 40 may return at level 140 at the soonest.
    if (auto it = lastSeen.find(record->sentence); it != lastSeen.end())
      EXPECT_GE(level - it->second, 100) << record->sentence << " again at level " << level;
    lastSeen[record->sentence] = level;
    // Equal counts pass, and the starting value of 0 lets the first level through.
    EXPECT_GE(record->answers.size(), previousCount) << "fewer answers than the level before, at " << level;
    previousCount = record->answers.size();
    for (const auto& a : record->answers) {
      EXPECT_GE(a.size(), 3u);
      EXPECT_LE(static_cast<int>(a.size()), record->maxCols) << a << " in level " << level;
      EXPECT_EQ(a.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << a;
      EXPECT_TRUE(pm->IsInWordSet(a)) << a;
    }
    // The first 300 levels and the last 300, 2701 to 3000, are samples of equal size, so their
    // sums can be compared directly.
    if (level <= 300) earlyAnswers += static_cast<int>(record->answers.size());
    if (level > 2700) lateAnswers += static_cast<int>(record->answers.size());
  }
  EXPECT_GT(lateAnswers, earlyAnswers * 2) << "later levels have more answers";

  // A sample of the worst words the list must never accept, and everyday words that share their
  // letters or a listed sense.
  for (const char* word :
       {"COON",     "COONS",   "CHINK",   "CHINKS",       "WETBACK",    "REDSKIN", "REDSKINS", "SQUAW",
        "NIGGER",   "NIGGERS", "KIKE",    "SPIC",         "GOOK",       "FAGGOT",  "DYKE",     "RETARD",
        "FUCK",     "FUCKED",  "FUCKING", "MOTHERFUCKER", "COCKSUCKER", "CUNT",    "SHIT",     "SHITTY",
        "BULLSHIT", "TWAT",    "WANKER",  "WHORE",        "SLUT",       "SLUTTY",  "PUSSY",    "DICK",
        "TITS",     "BONER",   "DILDO",   "ORGASM",       "RAPED"})
    EXPECT_FALSE(pm->IsInWordSet(word)) << word;
  for (const char* word : {"COCK", "ESCORT", "SNATCH", "SPADE", "SWALLOW", "TITTER", "SCATTER", "ASSESS", "SPICED",
                           "PUDDING", "SHATTER", "SNIGGER", "CRACKER", "HOE", "CAT"})
    EXPECT_TRUE(pm->IsInWordSet(word)) << word;

  auto data = pm->GetPuzzleData(PuzzleType::MainStack, 3000, 0);
  ASSERT_NE(data, nullptr);
  // The cast is unchecked and relies on MainStack giving a StackPuzzleData.
  EXPECT_TRUE(static_cast<StackPuzzleData&>(*data).CanSpellAnswer());
}

// Every level of the bundle, started by the play state as the puzzle screen starts it, from seeds of
// its own (not the build's), stands within the rows the screen shows, and every level leaves a place
// of its desk free.
TEST_F(PuzzleBundleTest, EveryShippedLevelIsLaidWithinItsRows) {
  PuzzleManager* pm = PuzzleManager::Instance();
  // No callbacks are passed here; a failed load shows up in the level count below.
  pm->Init(0, nullptr, nullptr);
  for (int i = 0; i < 10 && pm->IsLoading(); ++i) Step();
  ASSERT_EQ(pm->LevelCount(), 3000u);
  for (int level = 1; level <= 3000; ++level) {
    const StackBinaryLevelData* record = pm->GetBinaryLevelData(PuzzleType::MainStack, level);
    ASSERT_NE(record, nullptr) << level;
    // The row limit depends on the level's width, so it is worked out for each record.
    const int rows = StackPuzzleDeskData::LimitRow(record->maxCols);
    std::size_t letters = 0;
    for (const auto& a : record->answers) letters += a.size();
    // Strictly less, so that at least one place stays free: 8 columns by 5 rows would allow 39
    // letters, not 40.
    EXPECT_LT(letters, static_cast<std::size_t>(record->maxCols * rows)) << "level " << level;
    for (std::uint32_t seed : {1u, 2u, 3u, 4u}) {
      // The engine's generator and the game's own are both seeded, so the level and seed in a
      // failure message are enough to repeat it.
      engine::Random::InitState(seed);
      GameUtils::Random().Seed(seed);
      // A new object for each seed, so that no layout carries over from the one before.
      StackPuzzleData data;
      data.Init(PuzzleType::MainStack, level, 0, *record->ToJSON());
      ASSERT_LE(data.GetDeskData().Rows(), rows) << "level " << level << " seed " << seed << data.GetDeskData().Dump();
    }
  }
}

TEST_F(PuzzleBundleTest, TheBundleShipsTheWordListKeptInTheRepository) {
  // The bundle is read from disk without the manager, so this test needs no loading steps.
  auto bytes = engine::ReadFile(std::filesystem::path(QM_ASSETS_DIR) / PuzzleManager::BUNDLE_NAME);
  ASSERT_TRUE(bytes);
  std::string error;
  auto bundle = AssetBundleFile::Read(BinaryUtils::Bytes(bytes->begin(), bytes->end()), &error);
  ASSERT_NE(bundle, nullptr) << error;
  const auto* list = bundle->Find(PuzzleManager::WORD_LIST_FILE);
  ASSERT_NE(list, nullptr);
  // The contents must match byte for byte, line ends included. EXPECT_TRUE around == keeps a
  // mismatch from printing both word lists, as EXPECT_EQ would.
  EXPECT_TRUE(std::string(list->data->begin(), list->data->end()) ==
              *engine::ReadFile(QM_SOURCE_DIR "/content/words/wordlist.txt"));
}

}  // namespace
