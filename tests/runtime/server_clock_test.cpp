/*
 * Drives ServerClock against a loopback HTTP endpoint to check which replies it accepts, how its
 * reading advances and when it asks again. The fixture points the clock at the endpoint; a test
 * queues reply texts with Script, starts a sync and steps frames until the request count shows an
 * answer. Handler and tests share the queue and the counter under one mutex. The last test hands
 * texts straight to the static parser, without scene or server.
 */
#include "runtime/server_clock.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "core/netwrok_manager.h"
#include "core/singleton.h"
#include "data/project_config.h"
#include "engine/game_object.h"
#include "engine/web/web_client.h"
#include "support/loopback_http_server.h"
#include "support/scene_fixture.h"

namespace {

// A time endpoint that answers with scripted texts (or a 500 for an empty script entry of "500").
class ServerClockTest : public qmtest::SceneTest {
 protected:
  ServerClockTest() {
    SingletonRegistry::ResetAllForTesting();
    server.server().Post("/api/quillmoor/get_current_time", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex);
      ++hits;
      // An empty script answers with a valid time, so a request too many succeeds and shows only
      // in the hit count.
      std::string reply = replies.empty() ? "1767225600" : replies.front();
      if (!replies.empty()) replies.pop_front();
      if (reply == "500") res.status = 500;
      else res.set_content(reply, "text/plain");
    });
    server.Start();
    clockObject = engine::GameObject::Create("GameRuntime");
    clock = clockObject->AddComponent<ServerClock>();
    clock->serverTimeUrl = server.Url("/api/quillmoor/get_current_time");
  }
  // This body runs before the members are destroyed, so open requests are aborted while the
  // fixture is still whole.
  ~ServerClockTest() override { engine::WebClient::Get().AbortAll(); }

  void Script(std::initializer_list<std::string> texts) {
    std::lock_guard lock(mutex);
    replies.insert(replies.end(), texts);
  }
  int Hits() {
    std::lock_guard lock(mutex);
    return hits;
  }
  // Frames (with a little real time each) until the server has seen `n` requests and the reply landed.
  void StepUntilHits(int n) {
    // `n` is the total since the fixture was built, not a number of further requests: after
    // waiting for 1, the next wait passes 2.
    ASSERT_TRUE(qmtest::StepUntilAnswered([this] { return static_cast<std::size_t>(Hits()); }, n, [this] { Step(); }));
  }
  std::int64_t ServerSeconds() { return clock->GetServerTimeUTC().ReadingMillis() / 1000; }

  qmtest::LoopbackHttpServer server;
  std::mutex mutex;
  std::deque<std::string> replies;
  int hits = 0;
  engine::GameObject* clockObject = nullptr;
  ServerClock* clock = nullptr;
};

TEST_F(ServerClockTest, SeedIsTheDeviceTimeAndNotReal) {
  clock->SeedFromDevice();
  EXPECT_FALSE(clock->IsRealServerTime());
  EXPECT_EQ(ServerSeconds(), engine::Time::UtcNowSeconds());
}

TEST_F(ServerClockTest, SyncSetsTheServerSecondAndAdvancesWithRealTimeOnly) {
  Script({"1800000000.75"});
  clock->SeedFromDevice();
  clock->TrySyncServerTime();
  StepUntilHits(1);
  ASSERT_TRUE(clock->IsRealServerTime());
  std::int64_t synced = ServerSeconds();
  EXPECT_GE(synced, 1800000000);
  // The clock runs on while frames are stepped, so the reading may already be past the synced
  // second.
  EXPECT_LT(synced, 1800000002);
  EXPECT_DOUBLE_EQ(clock->lastSyncServerTime, 1800000000.0) << "the fraction is truncated";

  // Neither the game's time scale nor the device's date moves it; real time does.
  engine::Time::SetTimeScale(0.0);
  // Three days forward: a clock that followed the device date would be 259200 s off, far beyond
  // the tolerance of 1 s below.
  clock_.SetUtcMillis(clock_.UtcUnixMillis() + 86400000LL * 3);
  StepSeconds(10.0);
  EXPECT_NEAR(static_cast<double>(ServerSeconds() - synced), 10.0, 1.0);
  engine::Time::SetTimeScale(1.0);
}

TEST_F(ServerClockTest, FailureOrUnparsableReplyRetriesAfterTwentySeconds) {
  Script({"500", "not a number", "1800000000"});
  clock->SeedFromDevice();
  clock->TrySyncServerTime();
  StepUntilHits(1);
  EXPECT_FALSE(clock->IsRealServerTime());
  StepSeconds(19.0);
  EXPECT_EQ(Hits(), 1) << "no retry before 20 s";
  // 19 s and 1.5 s add up to 20.5 s, just past the retry delay.
  StepSeconds(1.5);
  StepUntilHits(2);
  EXPECT_FALSE(clock->IsRealServerTime()) << "an unparsable reply leaves the clock unreal";
  StepSeconds(20.5);
  StepUntilHits(3);
  EXPECT_TRUE(clock->IsRealServerTime());
  EXPECT_DOUBLE_EQ(clock->lastSyncServerTime, 1800000000.0);
  // Long enough for two more retries, had the chain gone on.
  StepSeconds(45.0);
  EXPECT_EQ(Hits(), 3) << "the retry chain ends at the first success";
}

TEST_F(ServerClockTest, CloudTimestampOverwritesALaterSyncButNotWithAnAbsurdTime) {
  clock->SyncServerTime(1800000000, true);
  // The later call wins although the clock is already real.
  clock->SyncServerTime(1800000500, true);  // the login's "timestamp"
  EXPECT_EQ(ServerSeconds(), 1800000500);
  EXPECT_TRUE(clock->IsRealServerTime());
  qmtest::LogRecorder log;
  for (long absurd : {1000000000000000L, -5L, ServerClock::MAX_SERVER_TIME + 1}) {
    EXPECT_FALSE(clock->SyncServerTime(absurd, true)) << absurd;
  }
  EXPECT_EQ(ServerSeconds(), 1800000500);
  EXPECT_TRUE(log.Contains("out of range"));
}

TEST_F(ServerClockTest, DestroyedClockNeitherSyncsNorRetries) {
  Script({"500"});
  clock->TrySyncServerTime();
  // The request is already under way here. Its 500 reply would normally lead to a retry after 20
  // s, so the 25 s below cover it. `clock` dangles from here on.
  engine::DestroyImmediate(clockObject);
  StepUntilHits(1);
  StepSeconds(25.0);
  EXPECT_EQ(Hits(), 1);
}

TEST_F(ServerClockTest, DebugOffsetsOnlyInADebugBuild) {
  clock->SyncServerTime(1800000000, true);
  int checks = 0;
  clock->onCheckNewDay = [&](const DateTime&) { ++checks; };
  clock->AddDebugDay(1);
  clock->AddDebugHour(2);
  clock->AddDebugMinutes(3);
  EXPECT_EQ(checks, 3);
  std::int64_t expected = 1800000000;
  // In a debug build the three offsets add 93780 s; in others the calls still run the new-day
  // check but leave the time alone.
  if (ProjectConfig::BUILD_MODE == BuildMode::Debug) expected += 86400 + 7200 + 180;
  EXPECT_EQ(ServerSeconds(), expected);
}

TEST(ServerClockParse, ReplyText) {
  struct Case {
    const char* text;
    std::optional<long> seconds;
  } cases[] = {
      {"1767225600", 1767225600L},    {"1767225600.999", 1767225600L},
      {" 1767225600\n", 1767225600L}, {"1.7672256e9", 1767225600L},
      {"-1.5", std::nullopt},         {"", std::nullopt},
      {"1e15", std::nullopt},         {"253402300799", 253402300799L},
      {"253402300800", std::nullopt}, {"0.5", 0L},
      {"abc", std::nullopt},          {"0x10", std::nullopt},
      {"inf", std::nullopt},          {"nan", std::nullopt},
      {"12 34", std::nullopt},        {"{\"code\":0}", std::nullopt},
      {"1e400", std::nullopt},        {".", std::nullopt},
  };
  // Fractions are cut off (0.5 gives 0), exponents and surrounding blanks are accepted, and
  // 253402300799 is the last second allowed. Negative, overflowing, hexadecimal and non-finite
  // values give no result, nor does text after the number.
  for (const auto& c : cases) EXPECT_EQ(ServerClock::ParseServerTime(c.text), c.seconds) << c.text;
}

}  // namespace
