#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "e2e/journey_fixture.h"
#include "server/server_fixture.h"
#include "support/log_recorder.h"

namespace {

using JourneyTest = qmtest::JourneyFixture;

TEST_F(JourneyTest, APlayerPlaysFiveLevelsReplaysOneBuysCoinsAndFindsItAllAfterARestart) {
  qmtest::ServerFixture server;
  ASSERT_TRUE(server.ok);
  const int port = server.server->port();
  UseOrigin("http://127.0.0.1:" + std::to_string(port));

  Begin("wait for the hall");
  Boot();
  ASSERT_GT(StepToHall(), 0) << Where();
  ASSERT_GT(PuzzleManager::Instance()->LevelCount(), 5u) << Where();
  if (!Built(qmtest::kPuzzle)) GTEST_SKIP() << "the Stack puzzle screen (" << qmtest::kPuzzle << ") is not built";

  // The pay sheet shows headless too, so that it is paid by a tap.
  DesktopNativePlugin::Get().SetOnScreen(true);
  if (!Built(qmtest::kLevelClear)) {
    // Nothing follows a clear without its screen: the coins are bought in the hall first.
    ASSERT_NO_FATAL_FAILURE(BuyCoinPack());
    driver.PressBack();
    ASSERT_NO_FATAL_FAILURE(EnterFromHall());
    ASSERT_NO_FATAL_FAILURE(PlayLevel(1));
    ASSERT_NO_FATAL_FAILURE(RestartAndFindItAll(port));
    GTEST_SKIP() << "the Stack level-clear screen (" << qmtest::kLevelClear << ") is not built: level 1 only";
  }
  ASSERT_NO_FATAL_FAILURE(EnterFromHall());
  ASSERT_NO_FATAL_FAILURE(PlayLevel(1));
  for (int level = 2; level <= 5; ++level) {
    ASSERT_NO_FATAL_FAILURE(PassLevelClear(level - 1));
    ASSERT_NO_FATAL_FAILURE(PlayLevel(level));
  }
  EXPECT_EQ(Record()->MaxClearLevel(), 5) << Where();
  ASSERT_NO_FATAL_FAILURE(PassLevelClear(5));

  ASSERT_NO_FATAL_FAILURE(OpenMap());
  ASSERT_NO_FATAL_FAILURE(EnterFromMap(3));
  ASSERT_NO_FATAL_FAILURE(PlayLevel(3));

  ASSERT_NO_FATAL_FAILURE(PassLevelClear(3));
  ASSERT_NO_FATAL_FAILURE(BuyCoinPack());
  driver.PressBack();

  ASSERT_NO_FATAL_FAILURE(RestartAndFindItAll(port));
}

// A start, a level played and a quit, as a player does them, write no error line, the shutdown
// included; and the quit tells the notifications it schedules in a line or two, not one by one.
TEST_F(JourneyTest, AStartALevelAndAQuitLogNoErrorLine) {
  qmtest::LogRecorder log;
  qmtest::ServerFixture server;
  ASSERT_TRUE(server.ok);
  UseOrigin("http://127.0.0.1:" + std::to_string(server.server->port()));
  Boot();
  ASSERT_GT(StepToHall(), 0) << Where();
  ASSERT_NO_FATAL_FAILURE(EnterFromHall());
  ASSERT_NO_FATAL_FAILURE(PlayLevel(1));
  ASSERT_NO_FATAL_FAILURE(PassLevelClear(1));
  const std::size_t beforeQuit = log.Lines().size();
  Close();
  std::string errors;
  for (const auto& [level, line] : log.Lines()) {
    if (level == engine::LogLevel::Error) errors += "\n  " + line;
  }
  EXPECT_TRUE(errors.empty()) << "error lines:" << errors;
  std::size_t quitLines = 0;
  const auto lines = log.Lines();
  for (std::size_t i = beforeQuit; i < lines.size(); ++i) {
    const std::string& line = lines[i].second;
    quitLines += 1 + static_cast<std::size_t>(std::count(line.begin(), line.end(), '\n'));
  }
  EXPECT_LE(quitLines, 40u) << "lines written by the quit";
}

}  // namespace
