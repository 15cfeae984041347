/*
 * Covers the cash reward from the level curve to the cash-out history. Curve tests load table rows
 * as text, set the highest cleared level and ask the runtime for dialogs, levels to go and
 * balance. Request tests use the same runtime with a logged-in account against a local recording
 * server: they set a reply, send the request and step the engine until the callback comes. What
 * the server answers is then checked in the player's transaction records, from which the balance
 * is worked out.
 */
#include <gtest/gtest.h>

#include "core/game_event_component.h"
#include "core/scene_events.h"
#include "runtime/economy_fixture.h"
#include "runtime/hb_manager.h"
#include "support/game_server_stand_in.h"
#include "support/log_recorder.h"

namespace {

using Json = GameServerCalls::Json;

// Curve rows: id, level, adjust, total.
struct Row {
  int id, lv, adjust, total;
};

class CashTest : public qmtest::EconomyTest {
 protected:
  CashTest() {
    events = GameEventComponent::Create(engine::GameObject::Create("Probe"));
    // The close callback is kept and not called, so a dialog that opened stays open and
    // CheckPopCashReward gives no answer in that case.
    events->Listen<SceneEvents::OpenCashRewardDialog>([this](const auto& e) {
      ++dialogs;
      pendingClose = e.onClose;
    });
  }
  void LoadCurve(const std::vector<Row>& rows) {
    std::string text;
    // Columns the tests do not use are written as 0: the row {2, 10, -1, 250} becomes 2, 10, 0, 0,
    // -1, 0, 250, 0, separated by tabs.
    for (const Row& r : rows) {
      text += std::to_string(r.id) + "\t" + std::to_string(r.lv) + "\t0\t0\t" + std::to_string(r.adjust) + "\t0\t" +
              std::to_string(r.total) + "\t0\n";
    }
    ASSERT_TRUE(TableManager::Instance().LoadOneTable("hb_reward", text).ok);
    // The manager has to refresh after the table is loaded, or it would go on working with the
    // earlier curve.
    HBManager::Instance()->RefreshHbCfg();
  }
  static UserData::DateTime At0() { return UserData::DateTime(std::chrono::seconds(T0)); }
  void Cleared(int level) { data->GetPuzzleRecord(PuzzleType::MainStack)->SetMaxClearLevel(level); }
  // (balance, gained), or nothing when GetBalance did not answer.
  std::optional<std::pair<int, int>> Balance() {
    std::optional<std::pair<int, int>> got;
    // The result is read as soon as GetBalance returns, so the callback has to run within the
    // call; an empty result means it did not.
    runtime->GetBalance([&](int b, int g) { got = std::make_pair(b, g); });
    return got;
  }
  // Whether the reward dialog opened; onClose(false) counts as not opened.
  bool Pops(int level) {
    int before = dialogs;
    std::optional<bool> closed;
    runtime->CheckPopCashReward(level, [&](bool shown) { closed = shown; });
    // An opened dialog is seen by the counter alone. Without one, the runtime must have reported
    // false before returning, since the caller would otherwise wait forever.
    if (dialogs > before) return true;
    EXPECT_EQ(closed, std::optional<bool>(false));
    return false;
  }

  GameEventComponent* events = nullptr;
  int dialogs = 0;
  std::function<void(bool)> pendingClose;
};

TEST_F(CashTest, TheCurveDecidesPopsLevelsToGoAndBalance) {
  EXPECT_EQ(runtime->GetMoreLevelForCashReward(), -1) << "not loaded";
  EXPECT_FALSE(Balance()) << "not loaded";
  EXPECT_FALSE(Pops(10)) << "not loaded";

  LoadCurve({{1, 5, -1, 100}, {2, 10, -1, 250}, {3, 20, -1, 400}});
  ASSERT_TRUE(HBManager::Instance()->IsAvaliable());
  // Level 10 is exactly the level of the second entry.
  EXPECT_TRUE(Pops(10));
  ASSERT_TRUE(pendingClose);
  // No screen to open it: closed at once.
  engine::Destroy(events->gameObject());
  Step();
  EXPECT_FALSE(Pops(10));
  EXPECT_FALSE(Pops(11));
  Cleared(11);
  // The next entry above level 11 is at level 20, which leaves 9 levels.
  EXPECT_EQ(runtime->GetMoreLevelForCashReward(), 9);
  EXPECT_EQ(runtime->GetHBAdjustStartLevel(), -1);

  Cleared(3);
  EXPECT_EQ(Balance(), std::make_pair(0, 0)) << "below the first entry";

  Cleared(12);
  data->AddTransactionRecord("0", 1, 150, "a@b.c", "", At0(), TransactionRecord::Processing);
  data->AddTransactionRecord("1", 1, 50, "a@b.c", "", At0(), TransactionRecord::Success);
  data->AddTransactionRecord("2", 1, 900, "a@b.c", "", At0(), TransactionRecord::Failed);
  // Level 12 has reached the entry of level 10 with its total of 250. The processing 150 and the
  // successful 50 are taken off, the failed 900 is not, which leaves 50. The gain compares totals,
  // not balances: 250 against the 0 noted before.
  EXPECT_EQ(Balance(), std::make_pair(50, 250));
  EXPECT_EQ(data->LastRefreshBalance(), 250);
  EXPECT_EQ(Balance(), std::make_pair(50, 0)) << "a second call has gained nothing";
}

TEST_F(CashTest, APlayerPastTheLastEntryKeepsItsTotal) {
  LoadCurve({{1, 5, -1, 100}, {2, 10, -1, 250}, {3, 20, -1, 400}});
  Cleared(25);
  // Level 25 lies beyond the last entry at 20, so its total of 400 holds and there is no further
  // level to aim for, hence the -1 below.
  EXPECT_EQ(Balance(), std::make_pair(400, 400));
  EXPECT_EQ(runtime->GetMoreLevelForCashReward(), -1);
  // Also past an adjusted part of the curve.
  LoadCurve({{1, 5, -1, 100}, {2, 10, 0, 250}, {3, 20, 0, 400}});
  EXPECT_EQ(runtime->GetHBAdjustStartLevel(), 10);
  // The total of 400 was already noted by the call before the new curve was loaded, so nothing
  // counts as gained.
  EXPECT_EQ(Balance(), std::make_pair(400, 0));
}

TEST_F(CashTest, AGatedEntryCountsOnlyWithTheRefreshFlag) {
  LoadCurve({{1, 5, -1, 100}, {2, 10, 2, 250}, {3, 20, -1, 400}});
  EXPECT_FALSE(Pops(10));
  Cleared(5);
  // The gated entry at level 10 ends the search. Were it skipped, the entry at level 20 would give
  // 15 here.
  EXPECT_EQ(runtime->GetMoreLevelForCashReward(), -1);
  data->SetLastRefreshFlag(true);
  EXPECT_TRUE(Pops(10));
  // With the flag set the entry at level 10 counts again: 10 - 5 = 5.
  EXPECT_EQ(runtime->GetMoreLevelForCashReward(), 5);
}

// The cash requests against a stand-in for our game server.
class CashRequestTest : public CashTest {
 protected:
  CashRequestTest() {
    NetwrokManager::Instance();
    server.Start();
    Account account = Account::Create();
    account.SetUserId(42);
    account.SetAuthorCode("code-42");
    // Both cash requests check this flag before sending, so without it no call would reach the
    // server.
    account.SetIsLogin(true);
    runtime->GetAccount() = account;
  }
  void StepUntil(const std::function<bool()>& done) {
    // Replies are delivered while the engine steps, so waiting without stepping would never see
    // the callback.
    ASSERT_TRUE(qmtest::PollUntil(done, [this] { Step(); }));
  }

  qmtest::RecordingGameServer server;
};

TEST_F(CashRequestTest, ACashOutSendsTheFormAndTakesTheServersHistory) {
  server.SetReply(
      R"({"code":0,"data":[{"cashoutType":1,"amount":2000,"ppAccount":"p@x.y","email4gift":"g@x.y","time":1800000000,"state":1},
                                {"amount":4000,"ppAccount":"p@x.y","time":1800000100,"state":0}]})");
  std::optional<bool> result;
  runtime->CashOut(1, 4000, "p@x.y", "g@x.y", 1, [&](bool ok) { result = ok; });
  StepUntil([&] { return result.has_value(); });
  EXPECT_TRUE(*result);
  {
    const auto seen = server.Calls();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name, "cash_out");
    // The keys are collected in the order of the body and compared as a list, so a changed field
    // order fails as well as a missing field.
    std::vector<std::string> keys;
    for (auto& [k, v] : seen[0].body.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"userId", "clientId", "authorCode", "cashoutType", "amount", "ppAccount",
                                              "email4gift", "index"}));
    EXPECT_EQ(seen[0].body["amount"], 4000);
  }
  const auto& records = data->GetAllTransactionRecords();
  ASSERT_EQ(records.size(), 2u);
  // Records are keyed by their position in the server's list, written as text. The second one
  // lacks cashoutType and email4gift, which read as 0 and as empty text.
  EXPECT_EQ(records.at("0").cashCent, 2000);
  EXPECT_EQ(records.at("0").email4gift, "g@x.y");
  EXPECT_EQ(records.at("1").cashoutType, 0);
  EXPECT_EQ(records.at("1").email4gift, "");
  EXPECT_EQ(records.at("1").timestamp, UserData::DateTime(std::chrono::seconds(1800000100)));
  // Two records occupy indexes 0 and 1, so the next cash-out goes at 2. The sum 2000 + 4000
  // includes the one still in state 0.
  EXPECT_EQ(data->CashOutIndex(), 2);
  EXPECT_EQ(data->CashoutCent(), 6000);
}

// A record that does not read is left out with a log line, never read as some amount of our own
// choosing (nor wrapped into a small one); the cash-out the server took still stands, and the next
// one goes at the index of the server's own list.
TEST_F(CashRequestTest, AnUnreadableRecordIsLeftOutAndTheCashOutStillStands) {
  const char* good0 = R"({"amount":2000,"ppAccount":"p@x.y","time":1,"state":1})";
  // An amount written as 4000.0 is a whole number and is accepted, unlike the 2000.5 below.
  const char* good2 = R"({"amount":4000.0,"ppAccount":"p@x.y","time":3,"state":0})";
  // Each entry breaks one rule. The first amount is 2^32 + 2000, which would turn into 2000 if cut
  // to 32 bits. The others have a negative, fractional, textual or absent amount, a textual state
  // or one out of range, a time too large to hold, no account, a textual type, or are no object at
  // all.
  for (const char* bad : {
           R"({"amount":4294969296,"ppAccount":"p@x.y","time":2,"state":0})",
           R"({"amount":-2000,"ppAccount":"p@x.y","time":2,"state":0})",
           R"({"amount":2000.5,"ppAccount":"p@x.y","time":2,"state":0})",
           R"({"amount":"2000","ppAccount":"p@x.y","time":2,"state":0})",
           R"({"ppAccount":"p@x.y","time":2,"state":0})",
           R"({"amount":2000,"ppAccount":"p@x.y","time":2,"state":"0"})",
           R"({"amount":2000,"ppAccount":"p@x.y","time":2,"state":3})",
           R"({"amount":2000,"ppAccount":"p@x.y","time":1e300,"state":0})",
           R"({"amount":2000,"time":2,"state":0})",
           R"({"amount":2000,"ppAccount":"p@x.y","time":2,"state":0,"cashoutType":"1"})",
           R"(7)",
       }) {
    SCOPED_TRACE(bad);
    // Emptied in every round, so the two records found afterwards must come from this reply and
    // not from the round before.
    data->ClearTransactionRecords();
    server.SetReply(std::string(R"({"code":0,"data":[)") + good0 + "," + bad + "," + good2 + "]}");
    qmtest::LogRecorder log;
    std::optional<bool> result;
    runtime->CashOut(1, 4000, "p@x.y", "", 2, [&](bool ok) { result = ok; });
    StepUntil([&] { return result.has_value(); });
    EXPECT_EQ(result, true);
    const auto& records = data->GetAllTransactionRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records.at("0").cashCent, 2000);
    // The record after the refused one keeps its own position, 2, and does not move up to 1. The
    // next index is therefore 3, the length of the server's list, although only two records are
    // stored.
    EXPECT_EQ(records.at("2").cashCent, 4000);
    EXPECT_EQ(data->CashoutCent(), 6000);
    EXPECT_EQ(data->CashOutIndex(), 3);
    EXPECT_TRUE(log.Contains("cash-out record 1 of the reply is refused"));
  }

  // A code 0 whose history is no list: the cash-out stands, the stored records stay.
  server.SetReply(R"({"code":0,"data":{"amount":2000}})");
  std::optional<bool> result;
  runtime->CashOut(1, 2000, "p@x.y", "", 3, [&](bool ok) { result = ok; });
  StepUntil([&] { return result.has_value(); });
  EXPECT_EQ(result, true);
  EXPECT_EQ(data->GetAllTransactionRecords().size(), 2u);

  // The history request is silent on that reply and answers on success.
  auto sent = [&] { return server.Seen(); };
  // The server has already counted the requests made above, so the wait below is for one more than
  // this number.
  const std::size_t before = sent();
  int answers = 0;
  runtime->GetCashOutListFromServer([&](bool) { ++answers; });
  ASSERT_TRUE(qmtest::StepUntilAnswered(sent, before + 1, [this] { Step(); }));
  EXPECT_EQ(answers, 0);
  server.SetReply(R"({"code":0,"data":[]})");
  // A success adds 1 and a failure 100, so a total of 1 can only be a single successful answer.
  runtime->GetCashOutListFromServer([&](bool ok) { answers += ok ? 1 : 100; });
  StepUntil([&] { return answers > 0; });
  EXPECT_EQ(answers, 1);
  // An empty list is still a valid history and replaces the stored records, unlike the reply that
  // was no list.
  EXPECT_TRUE(data->GetAllTransactionRecords().empty());
}

TEST_F(CashRequestTest, WithoutALoginNothingIsSent) {
  runtime->GetAccount().SetIsLogin(false);
  std::optional<bool> result;
  int answers = 0;
  runtime->CashOut(1, 2000, "p@x.y", "", 0, [&](bool ok) { result = ok; });
  runtime->GetCashOutListFromServer([&](bool) { ++answers; });
  // The refusal comes within the call, before any step. The history request gives no answer at
  // all.
  EXPECT_EQ(result, std::optional<bool>(false));
  // A few frames give a request that was queued by mistake the time to reach the server.
  Step(5);
  EXPECT_EQ(server.Seen(), 0u);
  EXPECT_EQ(answers, 0);
}

TEST_F(CashTest, ACurveFileIsReadOnlyUnderAPlainName) {
  HBReward curve;
  // The values follow the column order of the table rows: id 7, level 30, adjust -1 in fifth place
  // and total 700 in seventh.
  curve.entries.push_back(HBEntry{7, 30, 0, 0, -1, 0, 700, 0});
  ASSERT_TRUE(curve.SaveToFile(HBManager::GetHBCfgFilePath("hb_7")));
  HBManager* manager = HBManager::Instance();
  EXPECT_TRUE(manager->TryLoadFromFile("hb_7"));
  ASSERT_NE(manager->GetHbRewardByID(7), nullptr);
  EXPECT_EQ(manager->GetHbRewardByID(7)->Total, 700);
  // The file exists by now, yet a name with a path in it is refused. The next name is plain but
  // has no file, which also gives false.
  EXPECT_FALSE(manager->TryLoadFromFile("../hb_7"));
  EXPECT_FALSE(manager->TryLoadFromFile("hb_8"));
}

TEST(HBManagerFiles, OnlyAPlainNameIsAFile) {
  // An empty path is the refusal: separators, dots and an empty name are turned down, while
  // letters, digits and an underscore pass.
  EXPECT_EQ(HBManager::GetHBCfgFilePath("../userdata"), "");
  EXPECT_EQ(HBManager::GetHBCfgFilePath("a/b"), "");
  EXPECT_EQ(HBManager::GetHBCfgFilePath("hb.1"), "");
  EXPECT_EQ(HBManager::GetHBCfgFilePath(""), "");
  EXPECT_NE(HBManager::GetHBCfgFilePath("hb_1"), "");
}

}  // namespace
