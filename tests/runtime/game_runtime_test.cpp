/*
 * Checks what the game's central runtime sets up on waking and what it keeps afterwards. Tests
 * reach it through Instance(), then look for the effect outside the call: in engine settings, the
 * clock component, preferences, the account file or player data. Old values are set or read first
 * where a change has to be proved.
 */
#include "runtime/game_runtime.h"

#include <gtest/gtest.h>

#include "core/file_util_ex.h"
#include "data/stack_puzzle_model.h"
#include "engine/engine.h"
#include "engine/preferences.h"
#include "engine/ui/input.h"
#include "framework/asset_bundle.h"
#include "support/core_scene_test.h"

namespace {

class GameRuntimeTest : public qmtest::CoreSceneTest {};

TEST_F(GameRuntimeTest, WakingConfiguresTheEngineAndSeedsTheClockFromTheDevice) {
  // Both switches start opposite to what waking leaves, so the false readings below must come from
  // the runtime's own setup.
  engine::Input::SetMultiTouchEnabled(true);
  engine::Engine::Get().SetRunInBackground(true);
  GameRuntime* runtime = GameRuntime::Instance();
  EXPECT_FALSE(engine::Input::multiTouchEnabled());
  EXPECT_EQ(engine::Engine::Get().targetFrameRate(), 60);
  EXPECT_FALSE(engine::Engine::Get().runInBackground());
  EXPECT_FALSE(runtime->IsRealServerTime());
  ASSERT_NE(runtime->serverClock(), nullptr);
  EXPECT_EQ(runtime->serverClock()->gameObject(), runtime->gameObject());
  EXPECT_EQ(runtime->serverClock()->lastSyncServerTime, static_cast<double>(engine::Time::UtcNowSeconds()));
  EXPECT_NE(runtime->GetMapData(PuzzleType::MainStack), nullptr);
  EXPECT_EQ(runtime->GetMapData(PuzzleType::MainCross), nullptr);
  EXPECT_TRUE(Nivra::AssetBundle::HasFormat());
}

TEST_F(GameRuntimeTest, TheRuntimeClockIsItsServerClock) {
  GameRuntime* runtime = GameRuntime::Instance();
  ServerClock* clock = runtime->serverClock();
  ASSERT_TRUE(runtime->SyncServerTime(1800000000L, true));
  EXPECT_TRUE(clock->IsRealServerTime());
  // The sync takes seconds and the reading is in milliseconds, hence the division.
  EXPECT_EQ(runtime->GetServerTimeUTC().ReadingMillis() / 1000, 1800000000);
  // An absurd time is refused by the one clock, and the runtime reads what the clock holds.
  EXPECT_FALSE(runtime->SyncServerTime(1000000000000000L, true));
  EXPECT_EQ(runtime->GetServerTimeUTC().ReadingMillis() / 1000, 1800000000);
  // This sync goes to the component directly, past the runtime; reading it back through the
  // runtime shows that both use one clock.
  clock->SyncServerTime(1800000500L, true);
  EXPECT_EQ(runtime->GetServerTimeUTC().ReadingMillis() / 1000, 1800000500);
  EXPECT_EQ(runtime->gameObject()->GetComponents<ServerClock>().size(), 1u);
}

TEST_F(GameRuntimeTest, OnlyTheFirstLaunchIsTheFirstEnterGame) {
  EXPECT_FALSE(engine::Preferences::HasKey("isFirstEnterGame"));
  EXPECT_TRUE(GameRuntime::Instance()->IsFirstEnterGame());
  // The fallback of 1 tells a stored 0 from a missing key, which would read as 1.
  EXPECT_EQ(engine::Preferences::GetInt("isFirstEnterGame", 1), 0);

  // Reset stands in for a restart: the runtime is made anew, while the stored preference survives.
  engine::Engine::Get().Reset();
  EXPECT_FALSE(GameRuntime::Instance()->IsFirstEnterGame());
  EXPECT_EQ(engine::Preferences::GetInt("isFirstEnterGame", 1), 0);
}

TEST_F(GameRuntimeTest, SetAccountWritesTheAccountFileAtOnce) {
  GameRuntime* runtime = GameRuntime::Instance();
  EXPECT_EQ(runtime->GetAccount().UserId(), -1);
  Account account = Account::Create();
  account.SetUserId(42);
  runtime->SetAccount(account);
  EXPECT_EQ(runtime->GetAccount().UserId(), 42);
  // A separate Account filled from the file shows that 42 reached the disk, not just memory.
  Account stored = Account::Create();
  stored.LoadFromFile(GameRuntime::GetAccountFilePath());
  EXPECT_EQ(stored.UserId(), 42);
  EXPECT_FALSE(FileUtilEx::CheckFileExits(GameRuntime::GetUserDataFilePath()));
  EXPECT_EQ(std::filesystem::path(GameRuntime::GetAccountFilePath()).filename(), "account.dat");
}

TEST_F(GameRuntimeTest, StackHintsAreCountedInTheRuntimesPlayerData) {
  GameRuntime* runtime = GameRuntime::Instance();
  StackPuzzleData data;
  data.Init(PuzzleType::MainStack, 3, 0,
            {{"freeNum", 1},
             {"maxCols", 4},
             {"freeReverseRate", 0},
             {"reverseRate", 0},
             {"sentence", "Pets"},
             {"answers", {"DOG", "CAT"}},
             {"reverse", {0, 0}}});
  StackPuzzleModel model;
  model.Init(&data);
  const auto version = runtime->GetUserData().Version();
  // The re-lay is random: one that puts every block back counts nothing, so go on to one that moves.
  bool moved = false;
  // Stopping at the first re-lay that moves a block keeps the expected count at exactly 1: two
  // that change nothing and a third that moves still give 1.
  for (int i = 0; i < 50 && !moved; ++i) moved = !model.Shuffle().shuffleAdjustPositionsData.empty();
  ASSERT_TRUE(moved);
  auto stats = Nivra::JSDUtils::SerializeToJSON(runtime->GetUserData().GetStatistics());
  EXPECT_EQ(stats["total_stack_used_hint3"], 1);
  EXPECT_GT(runtime->GetUserData().Version(), version);
}

}  // namespace
