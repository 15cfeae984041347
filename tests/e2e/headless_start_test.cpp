#include <gtest/gtest.h>

#include <string>

#include "e2e/game_fixture.h"
#include "runtime/account_logic.h"
#include "runtime/game_runtime.h"
#include "server/server_fixture.h"
#include "support/loopback_http_server.h"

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

}  // namespace
