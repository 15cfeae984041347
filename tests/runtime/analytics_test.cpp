/*
 * Checks how bus events and player data turn into analytics records. Events pass through BILogic
 * to TAManager, AppsFlyerManager and GAManager; the first two are read back from their sinks'
 * files, the third from the GAReport calls the native fake recorded. Product-analytics lines wait
 * in memory, so tests flush TAManager before reading them. The sequence counter, the once-only
 * flags and the data folder outlive a single call, and several tests turn on that. The last two
 * tests use a bare AnalyticsSink in a folder of its own.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "engine/preferences.h"
#include "engine/storage.h"
#include "engine/ui/screen.h"
#include "runtime/analytics_managers.h"
#include "runtime/bi_logic.h"
#include "runtime/game_runtime.h"
#include "runtime/fake_native_platform.h"
#include "support/core_scene_test.h"
#include "support/fifo_watch.h"
#include "support/log_recorder.h"

namespace {

using Json = nlohmann::ordered_json;

// An ordered_json object keeps its keys in insertion order, so comparing two of these lists checks
// the order of the keys as well as their names.
std::vector<std::string> Keys(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [k, v] : object.items()) keys.push_back(k);
  return keys;
}

class AnalyticsTest : public qmtest::CoreSceneTest {
 protected:
  AnalyticsTest()
      : native({{"getUDID", "udid-7"},
                {"getDeviceName", "Pixel"},
                {"getLanguage", "en"},
                {"getCountryCode", "GB"},
                {"getOSVersion", "13"}}) {
    engine::Screen::SetSize(1080, 1920);
    // The counter is static and would carry on from an earlier test, while the tests here expect
    // the first report to be number 0.
    GAManager::globalSeq = 0;
    runtime = GameRuntime::Instance();
    UserData& user = runtime->GetUserData();
    // AddCoin takes a difference, so this ends at 250 whatever the starting balance: from 100 it
    // adds 150.
    user.AddCoin(250 - user.Coin(), "debug");
    user.SetGroupId(2);
    user.SetFirstInstallVersion(9);
    // Exactly one day, 86400 seconds, before the server time set below, which gives the created
    // and refresh stamps different dates.
    user.SetCreatedTimestamp(std::chrono::sys_seconds(std::chrono::seconds(1767225600)));
    PuzzleRecord* stack = user.GetPuzzleRecord(PuzzleType::MainStack);
    // The highest level and the current level differ on purpose: a property filled from the wrong
    // one would show 14 for 12 or the reverse.
    stack->SetMaxLevel(14);
    stack->SetLevel(12);
    runtime->SyncServerTime(1767312000L, true);  // 2026-01-02 00:00 UTC
  }
  // A destructor body runs before the members and the base class are destroyed, so a flush started
  // here still finds the native fake and the base fixture in place.
  ~AnalyticsTest() override {
    // The facades flush their sinks when they go; the data folder must still be there.
    engine::Engine::Get().Reset();
  }

  // The plug-in reports as JSON objects, in order.
  std::vector<std::pair<std::string, Json>> PluginReports() const {
    std::vector<std::pair<std::string, Json>> out;
    // The first argument is the event name and the second its JSON text; at() throws if a call was
    // recorded with fewer.
    for (const auto& args : native.activity->ArgsOf("GAReport")) out.emplace_back(args.at(0), Json::parse(args.at(1)));
    return out;
  }

  qmtest::FakeNativePlatform native;
  GameRuntime* runtime = nullptr;
};

TEST_F(AnalyticsTest, PropertySetsOfAKnownPlayer) {
  int seq = 5;
  // The counter goes in by reference: the set carries the old value 5 and the variable is left at
  // 6 for the next call. The language the fake gives as "en" comes out as "EN".
  Json base = GameRuntime::getBaseEventProperties(false, seq);
  EXPECT_EQ(seq, 6);
  EXPECT_EQ(base, Json::parse(R"({"current_sequence":5,"current_version":"1.0.12","current_version_code":12,
    "current_device":"Pixel","current_platform":"Android","current_platform_version":"13",
    "current_system_language":"EN","current_country_code":"GB","current_timezone":"UTC+0",
    "current_screen_size":"1080x1920","current_udid":"udid-7"})"));
  Json all = GameRuntime::getBaseEventProperties(true, seq);
  EXPECT_EQ(all["current_sequence"], 6);
  // The 11 keys of the short set above plus four player values: coin, energy, level and highest
  // level.
  EXPECT_EQ(Keys(all).size(), 15u);
  EXPECT_EQ(all["current_coin"], 250);
  EXPECT_EQ(all["current_energy"], runtime->GetUserData().Energy());
  EXPECT_EQ(all["current_stack_level"], 12);
  EXPECT_EQ(all["current_max_stack_level"], 14);

  Json props = runtime->GetAllUserProps(false);
  std::vector<std::string> keys = Keys(props);
  const std::vector<std::string> head = {"init_version_code",
                                         "version_code",
                                         "device",
                                         "screen_size",
                                         "platform",
                                         "platform_version",
                                         "system_language",
                                         "country_code",
                                         "timezone",
                                         "udid",
                                         "ab_group",
                                         "created_time_stamp",
                                         "refresh_time_stamp",
                                         "coin",
                                         "energy",
                                         "max_stack_level",
                                         "total_produced_coin"};
  // This must stop the test when keys are missing, because the range built from head.size() below
  // would otherwise run past the end of the vector. Only the head is compared, since further keys
  // such as exit_page follow it.
  ASSERT_GE(keys.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(keys.begin(), keys.begin() + head.size()), head);
  EXPECT_EQ(props["init_version_code"], 9);
  EXPECT_EQ(props["ab_group"], 2);
  EXPECT_EQ(props["created_time_stamp"], "2026-01-01 00:00:00");
  EXPECT_EQ(props["refresh_time_stamp"], "2026-01-02 00:00:00");
  EXPECT_EQ(props["coin"], 250);
  EXPECT_EQ(props["max_stack_level"], 14);
  // The expected value comes from the statistics themselves, so this checks that their entries are
  // merged into the set and not what the page is.
  EXPECT_EQ(props["exit_page"], runtime->GetUserData().GetStatistics().ToDictionary(false)["exit_page"]);
}

TEST_F(AnalyticsTest, EventsReachTheirSinksLineByLine) {
  // BILogic has to exist before the first Send: it is what carries the events from the bus to the
  // three managers.
  engine::GameObject::Create("BILogic", runtime->transform())->AddComponent<BILogic>();
  EventManager* bus = EventManager::Instance();
  bus->Send(BIEvents::LogStackPassLevel::Create(12, 95, 1, 0, 2));
  bus->Send(BIEvents::LogRewardAd::Create(BIEvents::LogRewardAd::Reason::GET_ENERGY));
  bus->Send(BIEvents::LogCoinGet::Create(40, BIEvents::LogCoinGet::Reason::EXTRA_WORD));
  bus->Send(BIEvents::IAPFinish::Create(3, "coins_1", 1.99f, BIEvents::IAPFinish::Reason::PAY_CANCEL));
  bus->Send(BIEvents::LogDailyReward::Create(1));  // no listener: reports nothing
  TAManager::Instance()->Flush();

  auto product = AnalyticsSink::ReadLines(TAManager::Instance()->sink().FilePath());
  ASSERT_EQ(product.size(), 3u) << "coin_get is not product analytics";
  EXPECT_EQ(product[0]["service"], "product_analytics");
  EXPECT_EQ(product[0]["name"], "stack_pass_level");
  // The arguments of Create land in order: level 12, cost time 95, then the hint counts 1, 0 and
  // 2.
  EXPECT_EQ(product[0]["parameters"],
            Json::parse(R"({"lv":12,"cost_time":95,"stack_hint1":1,"stack_hint2":0,"stack_hint3":2})"));
  EXPECT_EQ(product[0]["base"]["current_sequence"], 0);
  EXPECT_EQ(product[0]["base"]["current_coin"], 250);
  EXPECT_EQ(product[0]["base"]["lv"], 12) << "the event's keys lie over the base";
  EXPECT_EQ(product[1]["name"], "rv_ad");
  EXPECT_EQ(product[1]["parameters"]["reason"], "GET_ENERGY");
  EXPECT_EQ(product[1]["base"]["current_sequence"], 1);
  EXPECT_EQ(product[2]["name"], "iap_finish");
  EXPECT_EQ(product[2]["parameters"],
            Json::parse(R"({"id":3,"prod_id":"coins_1","price":1.99,"reason":"PAY_CANCEL"})"));

  // Read without a flush, unlike the product lines: the attribution sink already has its lines in
  // the file. All four handled events are here, with coin_get third, and their numbers are written
  // as text, so 40 becomes "40".
  auto attribution = AnalyticsSink::ReadLines(AppsFlyerManager::Instance()->sink().FilePath());
  ASSERT_EQ(attribution.size(), 4u);
  EXPECT_EQ(attribution[2]["name"], "coin_get");
  EXPECT_EQ(attribution[2]["parameters"], Json::parse(R"({"num":"40","reason":"EXTRA_WORD"})"));
  EXPECT_EQ(attribution[3]["parameters"]["price"], "1.99");

  auto reports = PluginReports();
  ASSERT_EQ(reports.size(), 4u);
  EXPECT_EQ(reports[2].first, "coin_get");
  // Plug-in values are strings too, so the four reports must carry "0" to "3", counted from the
  // zero set in the fixture.
  for (std::size_t i = 0; i < reports.size(); ++i) EXPECT_EQ(reports[i].second["sequence"], std::to_string(i));
  EXPECT_EQ(reports[2].second["num"], "40");
  EXPECT_EQ(reports[2].second["current_coin"], "250");
  EXPECT_EQ(reports[2].second["uid"], "-1");
  // The plug-in gets the creation time as plain seconds, where the user properties give the same
  // moment as a formatted date.
  EXPECT_EQ(reports[2].second["created_time_stamp"], "1767225600");
}

TEST_F(AnalyticsTest, ThePluginReportCarriesTheCommonKeysAndARepeatedKeyDoesNotPoisonTheNext) {
  GAManager::LogEvent("enter_main");
  Json bad = Json::object();
  // An event key that clashes with a common one. The outcome is the opposite of the product sink's
  // base set, where the event's own value lies on top.
  bad["uid"] = "forged";
  bad["lv"] = 3;
  GAManager::LogEvent("odd", bad);
  GAManager::LogEvent("enter_main");
  auto reports = PluginReports();
  ASSERT_EQ(reports.size(), 3u);
  EXPECT_EQ(Keys(reports[0].second),
            (std::vector<std::string>{"new_hb_strategy", "hb_cfg_name", "udid", "uid", "created_time_stamp",
                                      "created_time_utc", "ab_group", "current_coin", "version", "version_code",
                                      "device", "platform", "platform_version", "system_language", "country_code",
                                      "sequence", "unix_timestamp", "timezone", "screen_size"}));
  EXPECT_EQ(reports[1].second["uid"], "-1") << "the common key wins";
  EXPECT_EQ(reports[1].second["lv"], "3");
  EXPECT_EQ(Keys(reports[2].second), Keys(reports[0].second)) << "nothing left over from the bad report";
  // The report with the clashing key still used up number 1, so the third report is number 2.
  EXPECT_EQ(reports[2].second["sequence"], "2");
}

TEST_F(AnalyticsTest, OncePerDeviceFlagsSurviveARestartAndEachSinkHasItsOwn) {
  // The first call reports through the plug-in and the second through the product-analytics sink,
  // so each pair touches two separate flags for the same event name.
  auto sendBoth = [] {
    NewcomerTracker::TrackEventOnce("fresh_loading_start");
    NewcomerTracker::TrackEventOnceByTA("fresh_loading_start");
  };
  sendBoth();
  // The repeat must add nothing on either side, which is why both counts below stay at one.
  sendBoth();
  EXPECT_EQ(PluginReports().size(), 1u);
  TAManager::Instance()->Flush();
  EXPECT_EQ(AnalyticsSink::ReadLines(TAManager::Instance()->sink().FilePath()).size(), 1u);

  // A new run reads the flags from the saved store.
  engine::Preferences::Reload();
  sendBoth();
  EXPECT_EQ(PluginReports().size(), 1u);
  // Clearing only the product-analytics flag reports it again there alone.
  engine::Preferences::DeleteKey("ta_fresh_loading_start");
  // The plug-in's flag is still set, so of these two calls only the product-analytics one gets
  // through.
  sendBoth();
  TAManager::Instance()->Flush();
  EXPECT_EQ(PluginReports().size(), 1u);
  auto lines = AnalyticsSink::ReadLines(TAManager::Instance()->sink().FilePath());
  // One line from the first run and one from after its flag was cleared; the calls in between left
  // none.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1]["name"], "fresh_loading_start");
  // A flag name of its own keeps one flag per level.
  Json lv = Json::object();
  lv["lv"] = 4;
  NewcomerTracker::TrackEventOnce("fresh_stack_enter_level", lv, false, "fresh_stack_enter_level_4");
  NewcomerTracker::TrackEventOnce("fresh_stack_enter_level", lv, false, "fresh_stack_enter_level_5");
  // One report for fresh_loading_start and two for the levels. Those two share event name and
  // parameters and differ only in the flag name, which is what lets the second one through.
  EXPECT_EQ(PluginReports().size(), 3u);
}

// With the held data folder deleted under the game nothing more is written: neither the analytics
// lines nor the attribution device id, whose folders would bring the data folder back at its old
// name for a second copy to take.
TEST_F(AnalyticsTest, ADeletedDataFolderIsNotMadeAgainByTheAnalytics) {
  namespace fs = std::filesystem;
  const fs::path data = engine::Storage::PersistentDataPath();
  std::unique_ptr<engine::DataFolderLock> held;
  ASSERT_EQ(engine::DataFolderLock::Acquire(data, held), engine::DataFolderLock::Result::Acquired);
  engine::Storage::HoldDataFolder(held.get());
  AppsFlyerManager::Instance()->LogEvent("before", AnalyticsValue::Map::object());
  // Proves that the sink does write while the folder stands, so that its absence at the end can be
  // put down to the deletion.
  ASSERT_TRUE(fs::exists(AppsFlyerManager::Instance()->sink().FilePath()));

  fs::remove_all(data);
  // Set up before the first write that can be dropped, so the message about it is caught.
  qmtest::LogRecorder log;
  AppsFlyerManager::Instance()->LogEvent("after", AnalyticsValue::Map::object());
  TAManager::Instance()->Track("after", false);
  TAManager::Instance()->Flush();
  // The caller still gets a device id although it can no longer be stored on disk.
  EXPECT_FALSE(AppsFlyerManager::Instance()->GetAFDeviceId().empty());
  EXPECT_FALSE(fs::exists(data));
  EXPECT_TRUE(log.Contains("events dropped: the data folder was deleted"));
  EXPECT_EQ(TAManager::Instance()->sink().pending(), 0u) << "nothing piles up for a folder that is gone";
  // Storage was given a bare pointer to a lock that this test owns, so it has to let go before the
  // lock is destroyed at the closing brace.
  engine::Storage::HoldDataFolder(nullptr);
}

TEST(AnalyticsSinkTest, FlushesOnRequestAndKeepsOneRotatedCopy) {
  qmtest::ScopedDataFolder folder;
  // The second argument is the size in bytes that the live file is held to, as the check on
  // file_size below shows.
  AnalyticsSink sink("probe", 200);
  sink.Write("a", Json::object(), Json::object(), 1);
  EXPECT_FALSE(std::filesystem::exists(sink.FilePath())) << "lines wait for the flush";
  ASSERT_TRUE(sink.Flush());
  // Each round writes and flushes one line. Together with the first line these outgrow 200 bytes,
  // so a rotation must take place along the way.
  for (int i = 0; i < 6; ++i) {
    Json p = Json::object();
    p["i"] = i;
    sink.Write("b", p, Json::object(), 2);
    ASSERT_TRUE(sink.Flush());
  }
  EXPECT_LE(std::filesystem::file_size(sink.FilePath()), 200u);
  ASSERT_TRUE(std::filesystem::exists(sink.RotatedPath()));
  auto newest = AnalyticsSink::ReadLines(sink.FilePath());
  ASSERT_FALSE(newest.empty());
  // The line written last has to be in the live file, not in the rotated copy, even when its own
  // flush caused the rotation.
  EXPECT_EQ(newest.back()["parameters"]["i"], 5);
  EXPECT_EQ(newest.back()["service"], "probe");
}

// A pipe, a device or a folder in the log's place is set aside and the log starts anew: a flush
// neither waits for a reader of the pipe nor loses its lines into the device.
TEST(AnalyticsSinkTest, ALogThatIsNoFileIsSetAsideAndTheLinesGoToANewOne) {
  namespace fs = std::filesystem;
  // Each case puts something other than a plain file at the log's path with put; kind is the type
  // that must later be found under the ".bad" name.
  struct Case {
    const char* name;
    std::function<void(const fs::path&, qmtest::FifoWatch&)> put;
    fs::file_type kind;
  };
  const std::vector<Case> cases = {
      {"pipe", [](const fs::path& p, qmtest::FifoWatch& fifos) { ASSERT_TRUE(fifos.Make(p)); }, fs::file_type::fifo},
      {"device link", [](const fs::path& p, qmtest::FifoWatch&) { fs::create_symlink("/dev/null", p); },
       fs::file_type::symlink},
      {"folder", [](const fs::path& p, qmtest::FifoWatch&) { fs::create_directories(p); }, fs::file_type::directory},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qmtest::ScopedDataFolder folder;
    qmtest::FifoWatch fifos;
    AnalyticsSink sink("probe");
    // The sink has written nothing yet, so the folders above the log are made here for put to work
    // in.
    fs::create_directories(sink.FilePath().parent_path());
    c.put(sink.FilePath(), fifos);
    sink.Write("a", Json::object(), Json::object(), 1);
    EXPECT_TRUE(sink.Flush());
    EXPECT_FALSE(fifos.Freed()) << "the flush waited for a reader of the pipe";
    // symlink_status looks at the link itself. With status the device link would be followed to
    // /dev/null and reported as a character device, so the case could not match.
    EXPECT_EQ(fs::symlink_status(sink.FilePath().string() + ".bad").type(), c.kind);
    const auto lines = AnalyticsSink::ReadLines(sink.FilePath());
    ASSERT_LE(lines.size(), 1u);
    // An empty log passes the size check above, so it is caught here: the null value differs from
    // "a" and the test fails without indexing into an empty vector.
    EXPECT_EQ(lines.empty() ? Json() : lines[0]["name"], "a");
  }
}

}  // namespace
