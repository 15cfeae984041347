#include "runtime/notification_logic.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "data/game_settings.h"
#include "runtime/fake_native_platform.h"
#include "support/core_scene_test.h"
#include "support/log_recorder.h"

namespace {

using Json = nlohmann::ordered_json;

constexpr int kOffset = 3600;  // local time one hour ahead of UTC
// 2026-03-27 (a Friday), as Unix seconds of its local midnight reading.
constexpr std::int64_t kMar27LocalMidnight = 1774569600;

class NotificationLogicTest : public qmtest::CoreSceneTest {
 protected:
  NotificationLogicTest() : native({{"getOSVersion", "13"}}) {
    clock().SetUtcOffsetSeconds(kOffset);
    NotificationLogic::SetUtcOffsetRule([](std::int64_t) { return kOffset; });
    GameSettings::Instance()->Init();
    logic = engine::GameObject::Create("NotificationLogic")->AddComponent<NotificationLogic>();
  }
  ~NotificationLogicTest() override {
    NotificationLogic::SetUtcOffsetRule(nullptr);
    NotificationLogic::SetPermissionSource({});
  }

  void SetLocalTime(std::int64_t localSeconds, int millis = 0) {
    clock().SetUtcMillis((localSeconds - kOffset) * 1000 + millis);
  }
  std::vector<Json> Scheduled() const {
    std::vector<Json> out;
    for (const auto& args : native.agent->ArgsOf("scheduleNotifications")) out.push_back(Json::parse(args.at(0)));
    return out;
  }
  std::size_t Cancels() const { return native.agent->ArgsOf("cancelAllNotifications").size(); }

  qmtest::FakeNativePlatform native;
  NotificationLogic* logic = nullptr;
};

TEST_F(NotificationLogicTest, PausingSchedulesTheRemindersAndTheRecallsInOrder) {
  struct Case {
    int hour, minute, second, millis;
    std::size_t count;
    std::int64_t firstDelayMs;
  } cases[] = {
      {19, 59, 0, 0, 33, 60000},
      {19, 59, 59, 500, 33, 1000},  // fractions cut off: a whole second
      {20, 0, 0, 0, 32, 16 * 3600 * 1000},
  };
  for (const auto& c : cases) {
    native.agent->calls.clear();
    SetLocalTime(kMar27LocalMidnight + c.hour * 3600 + c.minute * 60 + c.second, c.millis);
    logic->OnApplicationPause(true);
    EXPECT_EQ(Cancels(), 1u);
    auto scheduled = Scheduled();
    ASSERT_EQ(scheduled.size(), 1u);
    const Json& list = scheduled[0]["list"];
    ASSERT_EQ(list.size(), c.count) << c.hour << ":" << c.minute;
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i]["type"], static_cast<int>(i + 1));
    EXPECT_EQ(list[0]["time"], c.firstDelayMs) << c.hour << ":" << c.minute;
    const std::size_t normals = c.count - 30;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const std::string title = list[i]["title"];
      EXPECT_EQ(title, i < normals ? "TID_NOTIFICATION_TITLE" : "TID_NOTIFICATION_RECALL_TITLE");
      const std::string content = list[i]["content"];
      EXPECT_EQ(content.rfind(i < normals ? "TID_NOTIFICATION_NORMAL" : "TID_NOTIFICATION_RECALL", 0), 0u) << content;
      // Two neighbours of one kind never share a text.
      if (i > 0 && i != normals) EXPECT_NE(content, list[i - 1]["content"].get<std::string>()) << i;
    }
    // The last recall fires at 20:00 on day +31.
    const std::int64_t now = (kMar27LocalMidnight + c.hour * 3600 + c.minute * 60 + c.second);
    EXPECT_EQ(list.back()["time"], (kMar27LocalMidnight + 31 * 86400 + 20 * 3600 - now) * 1000);
  }
}

// Switching notifications on asks for permission when the system has not granted it; a refusal
// switches the setting off again, so the next pause schedules nothing.
TEST_F(NotificationLogicTest, ARefusedPermissionSwitchesNotificationsOff) {
  using S = NotifyStatus;
  struct Case {
    const char* name;
    S status;
    S answer;
    int requests;
    bool on;
  };
  const Case cases[] = {
      {"already granted", S::Authorized, S::Denied, 0, true},
      {"asked and granted", S::NotDetermined, S::Authorized, 1, true},
      {"asked and refused", S::NotDetermined, S::Denied, 1, false},
      {"refused before, still undecided", S::Denied, S::NotDetermined, 1, false},
  };
  SetLocalTime(kMar27LocalMidnight + 10 * 3600);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int requests = 0;
    NotificationLogic::SetPermissionSource({[&c](const NotificationLogic::StatusCallback& cb) { cb(c.status); },
                                            [&c, &requests](const NotificationLogic::StatusCallback& cb) {
                                              ++requests;
                                              cb(c.answer);
                                            }});
    GameSettings::Instance()->SetNotificationEnabled(false);
    GameSettings::Instance()->SetNotificationEnabled(true);
    EXPECT_EQ(requests, c.requests);
    EXPECT_EQ(GameSettings::Instance()->NotificationEnabled(), c.on);
    const std::size_t before = Scheduled().size();
    logic->OnApplicationPause(true);
    EXPECT_EQ(Scheduled().size() - before, c.on ? 1u : 0u);
    logic->OnApplicationPause(false);
  }
}

TEST_F(NotificationLogicTest, ResumingAndSwitchedOffPausesOnlyCancel) {
  SetLocalTime(kMar27LocalMidnight + 10 * 3600);
  logic->OnApplicationPause(false);
  GameSettings::Instance()->SetNotificationEnabled(false);
  logic->OnApplicationPause(true);
  EXPECT_EQ(Cancels(), 2u);
  EXPECT_TRUE(Scheduled().empty());
}

TEST_F(NotificationLogicTest, ADaylightSavingChangeDoesNotMoveTheLocalEveningReminder) {
  // Clocks go forward one hour on 2026-03-29 at 01:00 UTC.
  constexpr std::int64_t kChange = 1774746000;
  NotificationLogic::SetUtcOffsetRule([](std::int64_t utc) { return utc < kChange ? kOffset : kOffset + 3600; });
  SetLocalTime(kMar27LocalMidnight + 19 * 3600 + 59 * 60);
  logic->OnApplicationPause(true);
  const auto scheduled = Scheduled();
  ASSERT_EQ(scheduled.size(), 1u);
  const Json& list = scheduled[0]["list"];
  // The first recall, 2026-03-29 20:00 local summer time = 18:00 UTC; now is 2026-03-27 18:59 UTC.
  EXPECT_EQ(list[3]["time"], (2 * 86400 - 59 * 60) * 1000LL);
  // Before the change the offset is the old one.
  EXPECT_EQ(list[0]["time"], 60 * 1000);
}

TEST_F(NotificationLogicTest, OldPlatformsLoseCharactersOutsideTheBasicPlane) {
  const std::string text = "Play \xF0\x9F\x8E\x89 now \xE2\x98\x85";  // a party emoji (4 bytes) and a star (3 bytes)
  const std::string stripped = "Play  now \xE2\x98\x85";
  struct Case {
    const char* version;
    bool keeps;
  } cases[] = {{"5.1", false}, {"6", true},         {"10", true}, {"14.2", true},
               {"", true},     {"Linux 6.1", true}, {"4", false}};
  for (const auto& c : cases) {
    // A fresh bridge: the version text is asked once per bridge.
    engine::DestroyImmediate(Platform::Instance()->gameObject());
    native.agent->answers["getOSVersion"] = c.version;
    engine::GameObject::Create(Platform::OBJECT_NAME)->AddComponent<Platform>();
    EXPECT_EQ(logic->HandleEmojiText(text), c.keeps ? text : stripped) << "version \"" << c.version << "\"";
  }
}

// A pause on a desktop (whose version text has no leading number) tells the schedule in a line or
// two; the notifications one by one, in the dump's own form, are detail lines for an engineer.
TEST_F(NotificationLogicTest, APauseLogsASummaryAndLeavesTheListToDetailLines) {
  engine::DestroyImmediate(Platform::Instance()->gameObject());
  native.agent->answers["getOSVersion"] = "Linux 6.1.0-18-amd64";
  engine::GameObject::Create(Platform::OBJECT_NAME)->AddComponent<Platform>();
  SetLocalTime(kMar27LocalMidnight + 19 * 3600);
  const engine::LogLevel filter = engine::Log::Filter();
  for (int pauses = 0; pauses < 2; ++pauses) {
    qmtest::LogRecorder log;
    logic->OnApplicationPause(true);
    ASSERT_EQ(Scheduled().size(), static_cast<std::size_t>(pauses + 1));
    int lines = 0, versionLines = 0;
    for (const auto& [level, line] : log.Lines()) {
      // This bare fixture has no string table: its missing-text warnings are not the schedule's.
      if (level != engine::LogLevel::Info) continue;
      lines += 1 + static_cast<int>(std::count(line.begin(), line.end(), '\n'));
      versionLines += line.find("has no leading number") != std::string::npos ? 1 : 0;
    }
    EXPECT_LE(lines, 4) << "pause " << pauses;
    EXPECT_EQ(versionLines, pauses == 0 ? 1 : 0);
    logic->OnApplicationPause(false);
  }
  engine::Log::SetFilter(engine::LogLevel::Debug);
  {
    qmtest::LogRecorder log;
    logic->OnApplicationPause(true);
    EXPECT_TRUE(log.Contains("===- Scheduled Notifications -===\n\tNotification (1)\n"));
    EXPECT_TRUE(log.Contains("\tNotification (33)\n"));
  }
  engine::Log::SetFilter(filter);
}

}  // namespace
