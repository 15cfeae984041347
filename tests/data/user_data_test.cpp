/*
 * Exercises the player's saved data object through its public calls: starting values, balances,
 * orders, cash-out records, profile names, JSON round trips, merging and calendar days. Each test
 * begins with freshly generated data under a fake wall clock fixed at one instant, so dates and
 * time zones move only when a test moves them. Most checks lean on the version number, which rises
 * with counted changes and is mirrored by calls to the dirty listeners. Tests therefore take the
 * version first, act, then compare the difference, which also pins down the operations that must
 * not count.
 */
#include "data/user_data.h"

#include <gtest/gtest.h>

#include <set>

#include "core/game_utils.h"
#include "data/account.h"
#include "data/project_config.h"
#include "engine/time.h"
#include "support/log_recorder.h"

namespace {

using namespace std::chrono_literals;
using DateTime = UserData::DateTime;

const PuzzleType MAIN_STACK = PuzzleType::MainStack;
const PuzzleType MAIN_CROSS = PuzzleType::MainCross;

// 2026-01-01 00:00:00 UTC.
constexpr std::int64_t NOW_SECONDS = 1767225600;

DateTime At(std::int64_t unixSeconds) { return DateTime(std::chrono::seconds(unixSeconds)); }

// The clock is a member that the engine reaches through a raw pointer, so it is installed before
// anything reads the time and removed again before the fixture is destroyed.
class UserDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Time::SetWallClock(&clock);
    // Must follow SetWallClock, because generating the data stamps the creation time from the
    // clock, which the fresh-data test compares with NOW_SECONDS.
    data.GenNew();
  }
  void TearDown() override { engine::Time::SetWallClock(nullptr); }

  // Counts dirty notifications from here on.
  int& CountDirty() {
    // Every call registers one more listener, so a test should call this once; a second call would
    // make each notification add two to the same counter.
    data.AddDirtyListener([this] { ++dirtyCalls; });
    return dirtyCalls;
  }

  // The fake clock works in milliseconds while the tests reckon in seconds, hence the factor of
  // 1000.
  engine::FakeWallClock clock{NOW_SECONDS * 1000};
  UserData data;
  int dirtyCalls = 0;
};

}  // namespace

// ---- fresh data ----

TEST_F(UserDataTest, FreshDataStartsTheGroupAndCountsEleven) {
  EXPECT_EQ(data.Version(), 11);
  // The group is drawn at random, so the exact amounts below hold only as long as groups 0 and 1
  // share the same starting coin, energy and skin.
  EXPECT_TRUE(data.GroupId() == 0 || data.GroupId() == 1);
  EXPECT_EQ(data.Coin(), 120);
  EXPECT_EQ(data.Energy(), 30);
  EXPECT_EQ(data.GetSkinRecord().GetUsedSkin(), 1);
  EXPECT_EQ(data.Nickname(), "Player");
  EXPECT_EQ(data.GetPuzzleRecord(MAIN_STACK)->Level(), 1);
  EXPECT_EQ(data.GetPuzzleRecord(MAIN_STACK)->LastPlayLevel(), -1);
  EXPECT_EQ(data.FirstInstallVersion(), 12);
  EXPECT_EQ(data.CreatedTimestamp(), At(NOW_SECONDS));
  EXPECT_EQ(data.RemoveAdsEndTime(), UserData::MIN_DATE);
  EXPECT_TRUE(data.UnOpenedStore());
  // The starting coins pass through the statistics as if earned: the source "init" gets the prefix
  // "get_coin_" and 120 appears both in the total and in the detail.
  EXPECT_EQ(data.GetStatistics().total_produced_coin, 120);
  EXPECT_EQ(data.GetStatistics().coin_get_detail.at("get_coin_init"), 120);
}

// Needs both 0 and 1 to turn up, not merely nothing else, so the loop has to be long enough. At
// even odds, 64 draws miss one of the two with a chance of 2 in 2^64.
TEST_F(UserDataTest, GroupDrawNeverPicksTheUnweightedGroups) {
  std::set<int> seen;
  for (int i = 0; i < 64; ++i) {
    UserData fresh;
    fresh.GenNew();
    seen.insert(fresh.GroupId());
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1}));
}

TEST_F(UserDataTest, ResetGameDataTakesTheStartingValuesOfEachGroup) {
  for (int group = 0; group < ProjectConfig::AB_TEST_GROUP_COUNT; ++group) {
    data.SetGroupId(group);
    // Coin and skin are moved off their starting values first, so a reset that left them alone
    // could not pass by accident.
    data.AddCoin(500, "debug");
    data.GetSkinRecord().UseSkin(9);
    data.ResetGameData();
    EXPECT_EQ(data.Coin(), ProjectConfig::AB_TEST_INIT_COIN[group]);
    EXPECT_EQ(data.Energy(), ProjectConfig::AB_TEST_INIT_ENERGY[group]);
    EXPECT_EQ(data.GetSkinRecord().GetUsedSkin(), ProjectConfig::AB_TEST_INIT_SKIN[group]);
    EXPECT_EQ(data.GroupId(), group);
  }
}

TEST_F(UserDataTest, ResetGameDataKeepsWhatItDoesNotName) {
  Order order;
  order.orderId = "o1";
  // HasShippedOrder only reports orders whose state is 1, so without this line the check after the
  // reset would fail even though the order was kept.
  order.state = 1;
  data.AddShippedOrder(order);
  data.SetCashOutIndex(2);
  data.SetIsAlreadyRateUs(true);
  data.SetIsFirstShare(false);
  data.AddTransactionRecord("0", 0, 500, "a@b.c", "", At(5), TransactionRecord::Processing);
  data.ResetGameData();
  EXPECT_TRUE(data.HasShippedOrder("o1"));
  EXPECT_EQ(data.CashOutIndex(), 2);
  EXPECT_TRUE(data.IsAlreadyRateUs());
  EXPECT_FALSE(data.IsFirstShare());
  // Transaction records are the exception in this test: the reset empties them, while orders, the
  // cash-out index and the flags survive.
  EXPECT_TRUE(data.GetAllTransactionRecords().empty());
}

TEST_F(UserDataTest, ResetLogsItsVersionAndNothingOfTheDocument) {
  data.SetLastCashOutEmail("player@mail.example");
  // The recorder starts after the e-mail is stored and just before the reset, so it holds only
  // what the reset itself logs.
  qmtest::LogRecorder log;
  data.ResetGameData();
  EXPECT_TRUE(log.Contains("[UserData] Userdata: reset, version " + std::to_string(data.Version())));
  for (const auto& [level, line] : log.Lines()) {
    EXPECT_EQ(line.find("player@mail.example"), std::string::npos) << line;
    // An opening brace would mean that JSON text had reached the log, whichever field it carried.
    EXPECT_EQ(line.find('{'), std::string::npos) << line;
  }
}

// ---- counting ----

TEST_F(UserDataTest, CoinAndEnergyChangesCountTwice) {
  // The counter is a reference, so it follows later changes. Each of the four adds and consumes
  // raises the version by 2 and notifies twice, giving 8; ClearCoin raises it by only 1, giving 9.
  int& calls = CountDirty();
  const auto v = data.Version();
  EXPECT_EQ(data.AddCoin(30, "rv"), 150);
  EXPECT_EQ(data.Version(), v + 2);
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(data.ConsumeCoin(50, "stack_hint1"));
  EXPECT_EQ(data.AddEnergy(5, "rv"), 35);
  EXPECT_TRUE(data.ConsumeEnergy(1));
  EXPECT_EQ(data.Version(), v + 8);
  EXPECT_EQ(calls, 8);
  data.ClearCoin();
  EXPECT_EQ(data.Version(), v + 9);
  EXPECT_EQ(data.Coin(), 0);
}

// These setters store their value but neither raise the version nor call a listener, so code that
// saves on the dirty signal won't hear of a change made through them alone.
TEST_F(UserDataTest, FlagSettersDoNotCount) {
  int& calls = CountDirty();
  const auto v = data.Version();
  data.SetIsEnergyInCD(true);
  data.SetHasIAP(true);
  data.SetLoginType(1);
  data.SetUnOpenedStore(false);
  data.SetFirstCloseStore(false);
  data.SetIsFirstShare(false);
  data.SetUseFbAvatar(false);
  data.SetFBAvatarUrl("https://pic.example/a.png");
  data.SetFbNickName("fb");
  data.RecordEnergyTime(At(NOW_SECONDS));
  data.RecordLoginTime(At(NOW_SECONDS));
  data.GetSkinRecord().SetProgress(2);
  EXPECT_EQ(data.Version(), v);
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(data.IsEnergyInCD());
  EXPECT_EQ(data.GetLastEnergyTime(), At(NOW_SECONDS));
}

TEST_F(UserDataTest, ListenerRemovingItselfDuringNotification) {
  int first = 0, second = 0, added = 0;
  // Declared ahead of the call and captured by reference, because the listener needs its own id,
  // which is known only once AddDirtyListener has returned.
  int firstId = 0;
  firstId = data.AddDirtyListener([&] {
    ++first;
    data.RemoveDirtyListener(firstId);
    data.AddDirtyListener([&] { ++added; });
  });
  data.AddDirtyListener([&] { ++second; });
  data.MarkDirty();
  EXPECT_EQ(first, 1);
  // Removing the running listener must not make the walk skip the one registered after it.
  EXPECT_EQ(second, 1);
  EXPECT_EQ(added, 0);  // added during the walk: first called on the next change
  data.MarkDirty();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(added, 1);
}

// ---- loading ----

TEST_F(UserDataTest, CompleteLoadAddsNine) {
  // The coin add takes the saved version from 11 to 13. Loading replaces the target's own 11 with
  // 13 and then counts nine restored values, ending at 22.
  data.AddCoin(7, "rv");
  const auto saved = data.ToJSON();
  UserData loaded;
  loaded.GenNew();
  int calls = 0;
  loaded.AddDirtyListener([&] { ++calls; });
  EXPECT_TRUE(loaded.FromJSON(&saved));
  EXPECT_EQ(loaded.Version(), data.Version() + 9);
  EXPECT_EQ(calls, 9);
  EXPECT_EQ(loaded.Coin(), 127);
}

TEST_F(UserDataTest, DocumentWithOnlyVersionKeepsTheFreshData) {
  UserData fresh;
  fresh.GenNew();
  const auto doc = Nivra::Json::parse(R"({"version":40})");
  EXPECT_TRUE(fresh.FromJSON(&doc));
  // With no "coin" in the document, the guarded part of the load stops before it restores or
  // counts anything, so the version stays exactly at the saved 40.
  EXPECT_EQ(fresh.Version(), 40);
  EXPECT_EQ(fresh.Coin(), 120);
  EXPECT_EQ(fresh.Energy(), 30);
  EXPECT_EQ(fresh.Nickname(), "Player");
}

TEST_F(UserDataTest, ASavedGroupOutsideTheGroupsKeepsTheDatasOwn) {
  data.SetGroupId(1);
  // The values sit just below and just above the valid range of 0 to 3, and far beyond what an int
  // can hold. Converting such a double to int is undefined in C++, so the range has to be checked
  // on the double first.
  for (double group : {-1.0, 4.0, 1e12, -1e300}) {
    // A new recorder per value makes each bad group produce its own message instead of matching
    // one left by an earlier pass.
    qmtest::LogRecorder log;
    const Nivra::Json doc = {{"groupId", group}, {"userAgree", true}};
    ASSERT_TRUE(data.FromJSON(&doc));
    EXPECT_EQ(data.GroupId(), 1) << group;
    EXPECT_TRUE(data.UserAgree()) << "the rest still loads";
    EXPECT_TRUE(log.Contains("is no A/B group")) << group;
  }
  const Nivra::Json doc = {{"groupId", 3}};
  ASSERT_TRUE(data.FromJSON(&doc));
  EXPECT_EQ(data.GroupId(), 3);
}

// A missing picture is a normal state: the key is left out of the save without a warning, and
// loading a save without it yields an empty address.
TEST_F(UserDataTest, AGuestWithoutAPictureSavesQuietly) {
  qmtest::LogRecorder log;
  const auto doc = data.ToJSON();
  EXPECT_FALSE(doc.contains("fbAvatarUrl"));
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 0);

  UserData loaded;
  loaded.GenNew();
  ASSERT_TRUE(loaded.FromJSON(&doc));
  EXPECT_EQ(loaded.FBAvatarUrl(), "");
  data.SetFBAvatarUrl("https://pic.example/b.png");
  EXPECT_EQ(data.ToJSON()["fbAvatarUrl"], "https://pic.example/b.png");
}

// The guarded values are read in a fixed order: coin, energy, the stack record's fields, then
// combo. The first one missing ends that sequence, so later values are ignored even when the
// document has them, yet the load still returns true.
TEST_F(UserDataTest, GuardedLoadStopsAtTheFirstMissingPart) {
  struct Case {
    const char* doc;
    int coin, energy, level, combo;
    // How many values were restored before the stop, each raising the version by one above the
    // document's 5.
    int counted;
  };
  // In the third row coin, energy, level and maxLevel load, then maxClearLevel is missing, so 4
  // are counted and combo stays 0. The last row has all six stack fields: 2 + 6 + 1 gives 9, the
  // same as a complete load.
  const Case cases[] = {
      {R"({"version":5,"energy":9,"mainStackRecord":{"level":4},"comboRecord":{"combo":3}})", 120, 30, 1, 0, 0},
      {R"({"version":5,"coin":70,"energy":9,"comboRecord":{"combo":3}})", 70, 9, 1, 0, 2},
      {R"({"version":5,"coin":70,"energy":9,"mainStackRecord":{"level":4,"maxLevel":4},"comboRecord":{"combo":3}})", 70,
       9, 4, 0, 4},
      {R"({"version":5,"coin":70,"energy":9,"mainStackRecord":{"level":4,"maxLevel":4,"maxClearLevel":3,
          "lastPlayLevel":4,"passSmallCount":0,"maxPassSmallCount":0},"comboRecord":{"combo":3}})",
       70, 9, 4, 3, 9},
  };
  for (const Case& c : cases) {
    UserData loaded;
    loaded.GenNew();
    const auto doc = Nivra::Json::parse(c.doc);
    EXPECT_TRUE(loaded.FromJSON(&doc));
    EXPECT_EQ(loaded.Coin(), c.coin) << c.doc;
    EXPECT_EQ(loaded.Energy(), c.energy) << c.doc;
    EXPECT_EQ(loaded.GetPuzzleRecord(MAIN_STACK)->Level(), c.level) << c.doc;
    EXPECT_EQ(loaded.GetComboRecord().Combo(), c.combo) << c.doc;
    EXPECT_EQ(loaded.Version(), 5 + c.counted) << c.doc;
  }
}

TEST_F(UserDataTest, AbsentOrNonObjectDocumentChangesNothing) {
  data.AddCoin(10, "rv");
  const auto before = data.ToJSON();
  EXPECT_FALSE(data.FromJSON(nullptr));
  const Nivra::Json notObject = Nivra::Json::array({1, 2});
  // Created after the null load, so the message has to come from the array document.
  qmtest::LogRecorder log;
  EXPECT_FALSE(data.FromJSON(&notObject));
  // The JSON includes the version, so equality also proves that the failed loads counted nothing.
  EXPECT_EQ(data.ToJSON(), before);
  EXPECT_TRUE(log.Contains("not a JSON object"));
}

// ---- merge ----

TEST_F(UserDataTest, MergeUseLocalCountsOnly) {
  UserData cloud;
  cloud.GenNew();
  cloud.AddCoin(999, "iap");
  const auto before = data.ToJSON();
  const auto v = data.Version();
  data.Merge(cloud, UserData::MergeTypeUseLocal);
  EXPECT_EQ(data.Version(), v + 1);
  auto after = data.ToJSON();
  // Putting the old version back lets the whole documents be compared, showing that the single
  // count is the only difference.
  after["version"] = v;
  EXPECT_EQ(after, before);
}

TEST_F(UserDataTest, MergeUseServerTakesTheCopyButKeepsTheLocalLoginTime) {
  data.RecordLoginTime(At(NOW_SECONDS));
  UserData cloud;
  cloud.GenNew();
  cloud.AddCoin(999, "iap");
  cloud.GetPuzzleRecord(MAIN_STACK)->UnlockTill(30, 0);
  // This is a moment in 1970. Had the merge taken it over, NOW would look like a new day and the
  // IsNewDay check below would fail.
  cloud.RecordLoginTime(At(100));
  cloud.SetNickname("Cloudy");

  data.Merge(cloud, UserData::MergeTypeUseServer);
  EXPECT_EQ(data.Coin(), cloud.Coin());
  EXPECT_EQ(data.GetPuzzleRecord(MAIN_STACK)->MaxLevel(), 30);
  EXPECT_EQ(data.Nickname(), "Cloudy");
  EXPECT_FALSE(data.IsNewDay(At(NOW_SECONDS)));
  // The local version is dropped: the result is the cloud's version, nine for a complete load, and
  // one for the merge itself.
  EXPECT_EQ(data.Version(), cloud.Version() + 9 + 1);
}

// ---- operations ----

TEST_F(UserDataTest, NonPositiveAddsChangeNothing) {
  const auto v = data.Version();
  EXPECT_EQ(data.AddCoin(0, "rv"), 120);
  EXPECT_EQ(data.AddCoin(-5, "rv"), 120);
  EXPECT_EQ(data.AddEnergy(-1, "rv"), 30);
  EXPECT_EQ(data.Version(), v);
  EXPECT_EQ(data.GetStatistics().total_produced_coin, 120);
  // A refused add must not even create an entry for its source in the detail map.
  EXPECT_FALSE(data.GetStatistics().coin_get_detail.contains("get_coin_rv"));
}

TEST_F(UserDataTest, ConsumeChecksTheBalance) {
  EXPECT_FALSE(data.ConsumeCoin(121, "stack_hint2"));
  EXPECT_EQ(data.Coin(), 120);
  EXPECT_TRUE(data.ConsumeCoin(120, "stack_hint2"));
  EXPECT_EQ(data.Coin(), 0);
  // Exactly 120 shows that the refused attempt to spend 121 for the same purpose left no trace in
  // the statistics.
  EXPECT_EQ(data.GetStatistics().coin_cost_detail.at("cost_coin_stack_hint2"), 120);
  EXPECT_FALSE(data.ConsumeEnergy(31));
  EXPECT_TRUE(data.ConsumeEnergy(30));
  EXPECT_EQ(data.Energy(), 0);
  EXPECT_EQ(data.GetStatistics().total_consumed_energy, 30);
}

// Subtracting a negative amount would raise the balance, so a consume call could hand out coins,
// energy or boosters. Each refusal returns false, changes nothing and logs one warning.
TEST_F(UserDataTest, NegativeConsumeIsRefused) {
  data.AddBooster(BoosterType::StackHint1, 2);
  const auto v = data.Version();
  qmtest::LogRecorder log;
  EXPECT_FALSE(data.ConsumeCoin(-50, "stack_hint1"));
  EXPECT_FALSE(data.ConsumeEnergy(-3));
  EXPECT_FALSE(data.ConsumeBooster(BoosterType::StackHint1, -1));
  EXPECT_EQ(data.Coin(), 120);
  EXPECT_EQ(data.Energy(), 30);
  EXPECT_EQ(data.BoosterCount(BoosterType::StackHint1), 2);
  EXPECT_EQ(data.Version(), v);
  EXPECT_EQ(log.Count(engine::LogLevel::Warning), 3);
}

TEST_F(UserDataTest, EnergyMayExceedTheRefillCap) {
  // The refill cap is the runtime's rule; grants from purchases and ads go above it.
  data.AddEnergy(100, "iap");
  EXPECT_EQ(data.Energy(), 130);
  // Only the grant is counted: the starting 30 energy is not part of the produced total, unlike
  // the starting coins.
  EXPECT_EQ(data.GetStatistics().total_produced_energy, 100);
}

TEST_F(UserDataTest, BoostersByKind) {
  const auto v = data.Version();
  EXPECT_EQ(data.AddBooster(BoosterType::StackHint1, 0), 0);
  EXPECT_EQ(data.Version(), v);
  EXPECT_EQ(data.AddBooster(BoosterType::StackHint1, 3), 3);
  EXPECT_EQ(data.AddBooster(BoosterType::StackHint3, 1), 1);
  EXPECT_EQ(data.BoosterCount(BoosterType::StackHint2), 0);
  EXPECT_FALSE(data.ConsumeBooster(BoosterType::StackHint1, 4));
  EXPECT_TRUE(data.ConsumeBooster(BoosterType::StackHint1, 3));
  EXPECT_EQ(data.BoosterCount(BoosterType::StackHint1), 0);
  // Boosters count once per change, not twice like coins: two adds and one successful use make 3,
  // while the zero add and the refused use add nothing.
  EXPECT_EQ(data.Version(), v + 3);

  // A kind never added: any positive use fails, a zero use stores 0 and counts.
  EXPECT_FALSE(data.ConsumeBooster(BoosterType::CrossHint2, 1));
  EXPECT_TRUE(data.ConsumeBooster(BoosterType::CrossHint2, 0));
  EXPECT_EQ(data.Version(), v + 4);
  const auto json = data.ToJSON();
  // Kinds are saved under their numeric value, and a kind used down to 0 keeps its entry.
  // StackHint2 was only queried, and reading a count creates no entry.
  EXPECT_EQ(json["boosters"], Nivra::Json::parse(R"({"2":0,"9":0,"11":1})"));
}

TEST_F(UserDataTest, ShippedOrders) {
  Order paid;
  paid.orderId = "A";
  paid.prodId = "coin_pack_1";
  paid.state = 0;
  const auto v = data.Version();
  data.AddShippedOrder(paid);
  EXPECT_FALSE(data.HasShippedOrder("A"));  // stored but not delivered
  paid.state = 1;
  data.AddShippedOrder(paid);  // the same id replaces, never doubles
  EXPECT_TRUE(data.HasShippedOrder("A"));
  EXPECT_EQ(data.ToJSON()["orders"].size(), 1u);
  EXPECT_EQ(data.Version(), v + 2);
  data.RmoveShippedOrder("A");
  EXPECT_FALSE(data.HasShippedOrder("A"));
  // Removing an order does not raise the version, unlike adding or replacing one.
  EXPECT_EQ(data.Version(), v + 2);
}

TEST_F(UserDataTest, TransactionRecords) {
  const auto v = data.Version();
  data.AddTransactionRecord("0", 0, 500, "x@mail.example", "", At(10), TransactionRecord::Success);
  data.AddTransactionRecord("0", 1, 700, "y@mail.example", "g@mail.example", At(20), TransactionRecord::Processing);
  data.AddTransactionRecord("1", 0, 300, "x@mail.example", "", At(30), TransactionRecord::Failed);
  // Records are keyed by the first argument, so the second call for "0" replaced the first,
  // leaving two records.
  ASSERT_EQ(data.GetAllTransactionRecords().size(), 2u);
  const auto& first = data.GetAllTransactionRecords().at("0");
  EXPECT_EQ(first.cashCent, 700);
  EXPECT_EQ(first.email4gift, "g@mail.example");
  EXPECT_EQ(first.timestamp, At(20));
  // The sum includes the 700 still processing but not the failed 300. Once record "1" turns to
  // Success below, it becomes 700 + 300 = 1000.
  EXPECT_EQ(data.CashoutCent(), 700);

  data.ChangeTransactionState("1", TransactionRecord::Success);
  data.ChangeTransactionState("9", TransactionRecord::Success);  // no such record: nothing
  EXPECT_EQ(data.CashoutCent(), 1000);
  // Three adds and one real state change make 4; the call for the unknown id "9" counts nothing.
  EXPECT_EQ(data.Version(), v + 4);
  data.ClearTransactionRecords();
  EXPECT_EQ(data.CashoutCent(), 0);
  EXPECT_EQ(data.Version(), v + 5);
}

// Group 3 is the last one, so the next step returns to 0. Both steps count once, including the one
// that wraps.
TEST_F(UserDataTest, IncreaseGroupIdWraps) {
  data.SetGroupId(3);
  const auto v = data.Version();
  EXPECT_EQ(data.IncreaseGroupId(), 0);
  EXPECT_EQ(data.IncreaseGroupId(), 1);
  EXPECT_EQ(data.Version(), v + 2);
}

TEST_F(UserDataTest, TheStackRecordTravelsWithThePlayerDataAndAModeWithoutASourceHasNone) {
  // The dormant modes keep their records in files of their own, reached through their registered
  // sources; with none registered the player data has no record for them.
  EXPECT_EQ(data.GetPuzzleRecord(MAIN_CROSS), nullptr);
  data.GetPuzzleRecord(MAIN_STACK)->PassLevel(6);
  EXPECT_EQ(data.GetTotalPassedLevel(), 6);
  const Nivra::Json doc = data.ToJSON();
  UserData loaded;
  loaded.GenNew();
  ASSERT_TRUE(loaded.FromJSON(&doc));
  EXPECT_EQ(loaded.GetPuzzleRecord(MAIN_STACK)->MaxClearLevel(), data.GetPuzzleRecord(MAIN_STACK)->MaxClearLevel());
  EXPECT_EQ(loaded.GetTotalPassedLevel(), 6);
}

TEST_F(UserDataTest, ProfileFollowsTheLoginKind) {
  Account account = Account::Create();
  data.SetAccountProvider([&] { return &account; });
  data.SetNickname("Guest\\u0041");
  data.SetAvatarId(3);
  EXPECT_EQ(data.Nickname(), "GuestA");
  EXPECT_EQ(data.AvatarId(), 3);

  account.SetmLoginType(Account::facebook);
  account.SetIsLogin(true);
  // With a Facebook login active this leaves the guest name untouched, which is why "GuestA" can
  // still serve as the fallback below.
  data.SetNickname("");
  data.SetFbNickName("");
  // An empty Facebook name falls back to the guest one, copied without counting.
  auto v = data.Version();
  EXPECT_EQ(data.Nickname(), "GuestA");
  // The fallback is stored when the name is read, and it keeps the escape undecoded.
  EXPECT_EQ(data.FbNickName(), "Guest\\u0041");
  EXPECT_EQ(data.AvatarId(), 0);
  EXPECT_EQ(data.Version(), v);

  // The read above filled the Facebook name, so it has to be emptied again before the case where
  // both names are empty can be reached.
  data.SetFbNickName("");
  account.SetIsLogin(false);
  data.SetNickname("");  // the guest name, while logged out
  account.SetIsLogin(true);
  v = data.Version();
  EXPECT_EQ(data.Nickname(), "Player");
  EXPECT_EQ(data.FbNickName(), "Player");
  EXPECT_EQ(data.Version(), v);

  // While logged in with Facebook the setter writes the Facebook avatar, and unlike the name
  // fallback this counts as a change.
  data.SetAvatarId(7);
  EXPECT_EQ(data.FbAvatarId(), 7);
  EXPECT_EQ(data.Version(), v + 1);
}

// ---- days ----

TEST_F(UserDataTest, DailyBonusDayIsTheLocalCalendarDay) {
  // UTC+8: 2026-01-01 20:00 UTC is already 2 January locally.
  clock.SetUtcOffsetSeconds(8 * 3600);
  const auto v = data.Version();
  // All three times in this test fall on 1 January in UTC, so only the local offset can tell the
  // last one apart.
  data.UpdateCollectDailyBonusTime(At(NOW_SECONDS + 10 * 3600));  // 18:00 local, 1 January
  EXPECT_EQ(data.Version(), v + 1);
  EXPECT_TRUE(data.IsDailyBonusCollected(At(NOW_SECONDS + 15 * 3600)));   // 23:00 local
  EXPECT_FALSE(data.IsDailyBonusCollected(At(NOW_SECONDS + 16 * 3600)));  // 00:00 local, 2 January
}

// A claim's day is the day where it was made: a zone change after it neither reopens the day nor,
// once the day has passed in the new zone too, keeps it closed. Times are hours after NOW (UTC).
TEST_F(UserDataTest, DailyBonusClaimKeepsItsDayThroughAZoneChange) {
  // Offsets are those in force at the claim and at the check. Local time is the hour plus its
  // offset, so claimAtHour 23 at +1 means 2 January 00:00.
  struct Case {
    const char* name;
    int claimOffsetHours, claimAtHour;
    int nowOffsetHours, nowAtHour;
    bool collected;
  };
  // Two rows check on an earlier local date than the claim's. Across the world, the claim is at 10
  // + 14 = 24, 2 January 00:00, and the check at 13 - 12 = 1, 1 January 01:00, but three real
  // hours later, so the bonus stays collected. In the dated-ahead row the claim at hour 72 lies
  // after the check at hour 1, so it does not close that day.
  const Case cases[] = {
      {"east to west, an hour later: still the claim's day", 1, 23, 0, 24, true},  // 00:00 +1 -> 00:00 UTC
      {"east to west, across the world", 14, 10, -12, 13, true},   // 00:00 +14 -> 01:00 -12, a day "behind"
      {"west to east, the next day there", -5, 20, 3, 22, false},  // 15:00 -5 -> 01:00 +3 the next day
      {"the next day in the new zone", 1, 23, 0, 48, false},
      {"same zone, same day", 0, 1, 0, 23, true},
      {"a claim dated ahead of the clock holds its own day only", 0, 72, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before the claim, because the claim records the zone the clock has at that moment.
    clock.SetUtcOffsetSeconds(c.claimOffsetHours * 3600);
    data.UpdateCollectDailyBonusTime(At(NOW_SECONDS + c.claimAtHour * 3600));
    // The claim's zone travels with the save.
    const Nivra::Json saved = data.ToJSON();
    // The zone changes before the load, so the claim's own zone can only come from the saved
    // document.
    clock.SetUtcOffsetSeconds(c.nowOffsetHours * 3600);
    UserData loaded;
    loaded.GenNew();
    loaded.FromJSON(&saved);
    EXPECT_EQ(loaded.IsDailyBonusCollected(At(NOW_SECONDS + c.nowAtHour * 3600)), c.collected);
  }
  // A save from before the zone was kept reads its claim in the zone in force now.
  clock.SetUtcOffsetSeconds(0);
  data.UpdateCollectDailyBonusTime(At(NOW_SECONDS + 23 * 3600));
  Nivra::Json old = data.ToJSON();
  // Dropping the key imitates such a save. Read at -2, the claim at hour 23 is 21:00 on 1 January,
  // so that day lasts until hour 26.
  old.erase("lastCollectDailyBonusUtcOffset");
  clock.SetUtcOffsetSeconds(-2 * 3600);
  UserData loaded;
  loaded.GenNew();
  loaded.FromJSON(&old);
  EXPECT_TRUE(loaded.IsDailyBonusCollected(At(NOW_SECONDS + 25 * 3600)));   // 23:00 local, same day
  EXPECT_FALSE(loaded.IsDailyBonusCollected(At(NOW_SECONDS + 26 * 3600)));  // the next local day
}

TEST_F(UserDataTest, NewDayAndLeftTime) {
  data.RecordLoginTime(At(NOW_SECONDS + 3600));
  EXPECT_FALSE(data.IsNewDay(At(NOW_SECONDS + 23 * 3600)));
  EXPECT_TRUE(data.IsNewDay(At(NOW_SECONDS + 24 * 3600)));
  // Moves the remembered day on to 2 January, so hour 47, 23:00 that day, no longer counts as new.
  data.CheckNewDay(At(NOW_SECONDS + 25 * 3600));
  EXPECT_FALSE(data.IsNewDay(At(NOW_SECONDS + 47 * 3600)));

  clock.SetUtcOffsetSeconds(-5 * 3600);  // local 2025-12-31 19:00
  EXPECT_EQ(data.GetTodayLeftTime(), 5h);
  // One second past local midnight the remaining time starts over from a full day.
  // GetTodayLeftTime takes no argument and reads the wall clock, so the clock itself has to be
  // moved.
  clock.SetUtcMillis((NOW_SECONDS + 5 * 3600 + 1) * 1000);  // local 00:00:01
  EXPECT_EQ(data.GetTodayLeftTime(), 24h - 1s);
}
