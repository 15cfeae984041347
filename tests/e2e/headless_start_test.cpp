#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "e2e/game_fixture.h"
#include "engine/storage.h"
#include "runtime/account_logic.h"
#include "runtime/game_runtime.h"
#include "server/server_fixture.h"
#include "support/loopback_http_server.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace {

using HeadlessStartTest = qmtest::GameTest;

TEST_F(HeadlessStartTest, ReachesTheHallWithNoServerAnswering) {
  // Port 9 on loopback: nothing listens, every request fails at once.
  UseOrigin("http://127.0.0.1:9");
  GameRuntime* runtime = Boot();
  const int frames = StepToHall();
  ASSERT_GT(frames, 0);
  EXPECT_TRUE(runtime->LoadingComplete());
  EXPECT_EQ(runtime->GetMapData(PuzzleType::MainStack)->chapterDatas.empty(), false);
  EXPECT_FALSE(runtime->GetAccount().IsLogin());
  // The failed login is retried in the background; the hall stays.
  StepSeconds(AccountLogic::RELOGIN_INTERVAL + 1);
  EXPECT_GT(StepToHall(1), 0);
}

TEST_F(HeadlessStartTest, ReachesTheHallAndLogsInWithTheServerRunning) {
  qmtest::ThreadSafeLogRecorder log;
  qmtest::ServerFixture fx;
  ASSERT_TRUE(fx.ok);
  UseOrigin("http://127.0.0.1:" + std::to_string(fx.server->port()));
  GameRuntime* runtime = Boot();
  ASSERT_GT(StepToHall(), 0);
  EXPECT_TRUE(qmtest::PollUntil([&] { return runtime->GetAccount().IsLogin(); }, [this] { Step(); }));
  EXPECT_GT(runtime->GetAccount().UserId(), 0);
  EXPECT_TRUE(runtime->IsRealServerTime());
}

// A second copy of the game on a data folder in use says so and leaves before it loads or saves
// anything; the first copy (here the test, holding the same lock) runs on.
TEST(SecondCopy, FindsTheDataFolderLockedAndExits) {
  qmtest::TempDir data, scratch;
  std::unique_ptr<engine::DataFolderLock> first;
  ASSERT_EQ(engine::DataFolderLock::Acquire(data.Path(), first), engine::DataFolderLock::Result::Acquired);
  const std::string args = "--headless --frames 1 --data " + data.Path().string();
  const qmtest::ToolResult second = qmtest::RunTool(QM_GAME_EXE, args, scratch.Path());
  EXPECT_EQ(second.exitCode, 4);
  EXPECT_NE(second.err.find("already running with the data folder " + data.Path().string()), std::string::npos)
      << second.err;
  EXPECT_FALSE(std::filesystem::exists(data.Path() / "userdata.dat"));

  first.reset();  // the first copy has quit
  const qmtest::ToolResult next = qmtest::RunTool(QM_GAME_EXE, args, scratch.Path());
  EXPECT_EQ(next.exitCode, 0) << next.err;
}

// A data folder that cannot be locked is no reason to run unguarded: the game says so and leaves.
TEST(SecondCopy, ADataFolderThatCannotBeLockedIsRefused) {
  qmtest::TempDir scratch;
  const std::filesystem::path notAFolder = scratch.Path() / "data";
  std::ofstream(notAFolder) << "a file";
  const qmtest::ToolResult run =
      qmtest::RunTool(QM_GAME_EXE, "--headless --frames 1 --data " + notAFolder.string(), scratch.Path());
  EXPECT_EQ(run.exitCode, 4);
  EXPECT_NE(run.err.find("cannot lock the data folder " + notAFolder.string()), std::string::npos) << run.err;
}

}  // namespace
