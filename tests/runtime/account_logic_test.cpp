#include "runtime/account_logic.h"

#include <gtest/gtest.h>

#include "core/event_manager.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "data/account_events.h"
#include "data/user_data.h"
#include "platform/desktop/desktop_native_plugin.h"
#include "platform/platform.h"
#include "runtime/game_runtime.h"
#include "runtime/game_server_calls.h"
#include "runtime/user_data_logic.h"
#include "support/core_scene_test.h"
#include "support/game_server_stand_in.h"
#include "support/log_recorder.h"

namespace {

using Json = nlohmann::ordered_json;

// Progress and change counter of a data copy.
void Shape(UserData& data, int clearedLevel, std::int64_t version) {
  // The version is raised last and only upwards: whatever the two lines before have counted is
  // included, and a copy already past the wanted version would stay there.
  data.GenNew();
  data.GetPuzzleRecord(PuzzleType::MainStack)->SetMaxClearLevel(clearedLevel);
  while (data.Version() < version) data.IncreaseVersion();
}

// A userId of -1 gives the account of a device where nobody has logged in yet, as the "first
// login" and "reinstall" rows use it.
Account AccountOf(int userId) {
  Account a = Account::Create();
  a.SetUserId(userId);
  return a;
}

// The rows fix the order of the rules: a newly created cloud copy loses, then a different stored
// user id makes the cloud win, then the higher level wins, and the version only breaks a tie in
// level.
TEST(AccountMerge, TheCopyWithMoreProgressWins) {
  struct Case {
    const char* name;
    int storedId, newId;
    int localLevel;
    std::int64_t localVersion;
    int cloudLevel;
    std::int64_t cloudVersion;
    // True when the server had no data for the user. The local copy then stays even under a new
    // user id: stored 7, new 9, local level 30 is kept against cloud level 0.
    bool isCreate;
    bool cloudWins;
  };
  const Case cases[] = {
      {"no cloud data", 7, 7, 12, 300, 0, 5, true, false},
      {"first login", -1, 7, 3, 40, 0, 5, true, false},
      {"cloud ahead", 7, 7, 12, 300, 20, 100, false, true},
      {"local ahead", 7, 7, 20, 100, 12, 300, false, false},
      {"equal", 7, 7, 12, 300, 12, 300, false, false},
      {"same level, cloud counted more", 7, 7, 12, 300, 12, 301, false, true},
      // One account on two devices: the one that ran longer must not overwrite the other's progress.
      {"two devices, long-running one behind", 7, 7, 30, 200, 25, 90000, false, false},
      {"two devices, long-running one ahead", 7, 7, 25, 90000, 30, 200, false, true},
      {"reinstall (no stored account)", -1, 7, 0, 3, 30, 200, false, true},
      {"another player's data on the device", 7, 9, 30, 900, 2, 10, false, true},
      {"new user id without cloud data", 7, 9, 30, 900, 0, 5, true, false},
  };
  for (const Case& c : cases) {
    UserData local, cloud;
    Shape(local, c.localLevel, c.localVersion);
    Shape(cloud, c.cloudLevel, c.cloudVersion);
    // The stored account comes before the new one and local before cloud. Swapping either pair
    // still compiles, since both have the same type.
    EXPECT_EQ(AccountLogic::CloudWins(AccountOf(c.storedId), AccountOf(c.newId), local, cloud, c.isCreate), c.cloudWins)
        << c.name;
  }
}

// The account logic on the runtime object, the platform bridge answering through the desktop stand-in
// (scripted answers) and a stand-in for our game server whose replies the test sets per endpoint.
class AccountLogicTest : public qmtest::CoreSceneTest {
 protected:
  // The plugin is shared by the tests in the process, so it is reset before anything uses it. The
  // listeners are in place before AddLogic, so an event sent from then on is counted.
  AccountLogicTest() {
    DesktopNativePlugin::Get().ResetForTesting();
    NetwrokManager::Instance();
    runtime = GameRuntime::Instance();
    platform = engine::GameObject::Create(Platform::OBJECT_NAME)->AddComponent<Platform>();
    // A guest login that reaches this endpoint stays open, which gives the time-out tests a
    // request without an answer.
    server.http().server().Post("/api/account/guest_login", server.http().NeverAnswer());
    server.Start();
    EventManager::Instance()->Listen<AccountEvents::SyncAccountSuccess>(
        [this](const AccountEvents::SyncAccountSuccess&) { ++syncs; });
    EventManager::Instance()->Listen<UIEvents::ShowPromptText>([this](const UIEvents::ShowPromptText&) { ++prompts; });
    // A switch without fade adds 100, so a total of exactly 1 proves both that there was one
    // switch and that it faded.
    EventManager::Instance()->Listen<SceneEvents::SwitchToGameHallDialog>(
        [this](const SceneEvents::SwitchToGameHallDialog& e) { hallSwitches += e.fade ? 1 : 100; });
    logic = runtime->AddLogic<AccountLogic>();
  }
  ~AccountLogicTest() override { DesktopNativePlugin::Get().ResetForTesting(); }

  void Reply(const std::string& endpoint, std::string text) { server.SetReply(endpoint, std::move(text)); }
  std::size_t Seen(const std::string& endpoint) { return server.Seen(endpoint); }
  // Logs in with a scripted native answer; the result the callback got (-1: none yet).
  int LoginWith(bool ok, const std::string& text, Account::LoginType type = Account::kvGuest) {
    // The answer is scripted before Login, which may ask the plugin at once. The result stays -1
    // if the polling gives up, so a missing callback matches neither 0 nor 1.
    DesktopNativePlugin::Get().ScriptLoginAnswer(ok, text);
    int result = -1;
    logic->Login(type, [&result](bool r) { result = r; });
    qmtest::PollUntil([&] { return result != -1; }, [this] { Step(); });
    return result;
  }
  // Counts since the last reset of the plugin, so a test that wants the calls of one phase has to
  // take a difference.
  std::size_t NativeLogins() { return DesktopNativePlugin::Get().CountCalls("Login"); }

  GameRuntime* runtime = nullptr;
  Platform* platform = nullptr;
  AccountLogic* logic = nullptr;
  qmtest::RecordingGameServer server;
  int syncs = 0, prompts = 0, hallSwitches = 0;
};

const std::string kGuest = R"({"userId":"7","authorCode":"code-7"})";

// With "data" null there is no cloud copy to merge, so level 4 survives and no prompt is shown.
// The timestamp of the same reply becomes both the creation time and the server time.
TEST_F(AccountLogicTest, FirstLoginKeepsTheLocalDataStoresTheAccountAndStampsTheServerTime) {
  runtime->GetUserData().GetPuzzleRecord(PuzzleType::MainStack)->SetMaxClearLevel(4);
  Reply("get_base_game_data", R"({"code":0,"timestamp":1800000000,"data":null})");
  ASSERT_EQ(LoginWith(true, kGuest), 1);
  EXPECT_EQ(logic->state(), AccountLogic::State::logged);
  EXPECT_TRUE(logic->IsLogin());
  EXPECT_EQ(syncs, 1);
  EXPECT_EQ(prompts, 0);
  EXPECT_EQ(runtime->GetUserData().GetTotalPassedLevel(), 4);
  EXPECT_EQ(runtime->GetUserData().CreatedTimestamp().time_since_epoch().count(), 1800000000);
  EXPECT_TRUE(runtime->IsRealServerTime());
  EXPECT_TRUE(runtime->GetAccount().IsLogin());
  EXPECT_EQ(runtime->GetAccount().UserId(), 7);
  // Reading into a fresh Account shows that the login wrote the file, not just the account held by
  // the runtime.
  Account stored = Account::Create();
  stored.LoadFromFile(GameRuntime::GetAccountFilePath());
  EXPECT_EQ(stored.UserId(), 7);
  EXPECT_EQ(stored.AuthorCode(), "code-7");
  const auto seen = server.Calls();
  // The native answer carries the id as the string "7"; the request to the game server must carry
  // it as a number.
  EXPECT_EQ(seen[0].body["userId"], 7);
  EXPECT_EQ(seen[0].body["authorCode"], "code-7");
}

TEST_F(AccountLogicTest, ACloudWinReplacesTheDataAndShowsTheHallOnlyAfterLoading) {
  UserData cloud;
  Shape(cloud, 25, 500);
  // A recognisable value that travels in the reply, so that a log line quoting the data would be
  // caught.
  cloud.SetUserName("ann@example.com");
  Reply("get_base_game_data", Json{{"code", 0}, {"data", cloud.ToJSON()}}.dump());
  // Has to exist before the login, or the lines written while the reply is handled would be
  // missed.
  qmtest::LogRecorder log;
  ASSERT_EQ(LoginWith(true, kGuest), 1);
  EXPECT_EQ(runtime->GetUserData().GetTotalPassedLevel(), 25);
  EXPECT_EQ(runtime->GetUserData().UserName(), "ann@example.com");
  EXPECT_EQ(prompts, 1);
  // The reply is the player's data: its size and version are logged, never its content.
  EXPECT_FALSE(log.Contains("ann@example.com"));
  // Also keeps the check above from passing merely because nothing was recorded.
  EXPECT_TRUE(log.Contains("bytes, version "));
  // The loading screen is still up: its end of loading must not be cleared away.
  Step(30);
  EXPECT_EQ(hallSwitches, 0);
  runtime->SetLoadingComplete(true);
  Step(2);
  EXPECT_EQ(hallSwitches, 1) << "one switch to the hall, with fade";
}

TEST_F(AccountLogicTest, FailedLoginsAreRetriedEveryFiveSecondsExceptSocialOnesAndUnusableIds) {
  struct Case {
    const char* name;
    bool nativeOk;
    std::string text;
    AccountLogic::State state;
    bool retried;
  };
  // The first six characters decide a social failure: "socai" is one short and is retried,
  // "socail" and anything longer starting with it is not. A missing id is retried, but an id that
  // is present and unusable is not; 2147483648 is one more than a 32-bit signed int can hold.
  const Case cases[] = {
      {"no user id", true, R"({"authorCode":"c"})", AccountLogic::State::loginFailed, true},
      {"not a number", true, R"({"userId":"7x","authorCode":"c"})", AccountLogic::State::loginFailed, false},
      {"2^31", true, R"({"userId":"2147483648","authorCode":"c"})", AccountLogic::State::loginFailed, false},
      {"native failure", false, "network down", AccountLogic::State::loginFailed, true},
      {"five characters", false, "socai", AccountLogic::State::loginFailed, true},
      {"social failure", false, "socail", AccountLogic::State::socailLoginFailed, false},
      {"social failure, long", false, "socail login cancelled", AccountLogic::State::socailLoginFailed, false},
  };
  for (const Case& c : cases) {
    // The same logic object runs through all rows, so a row after a retried one starts from a
    // logged-in state and its failure must end that.
    ASSERT_EQ(LoginWith(c.nativeOk, c.text), 0) << c.name;
    EXPECT_EQ(logic->state(), c.state) << c.name;
    EXPECT_FALSE(logic->IsLogin()) << c.name;
    // Taken after the failed login, so that its own native call is not counted as a retry.
    const std::size_t before = NativeLogins();
    // The retry succeeds when it comes.
    DesktopNativePlugin::Get().ScriptLoginAnswer(true, kGuest);
    StepSeconds(5.5);
    EXPECT_EQ(NativeLogins() - before, c.retried ? 1u : 0u) << c.name;
    if (c.retried) {
      qmtest::PollUntil([&] { return logic->state() == AccountLogic::State::logged && syncs > 0; }, [this] { Step(); });
      EXPECT_TRUE(logic->IsLogin()) << c.name;
    }
    // Drops the kGuest answer that a row without a retry leaves unused; otherwise it could reach
    // the next row.
    DesktopNativePlugin::Get().ResetForTesting();
    syncs = 0;
  }
  // Three rows are retried and each retry fetches once. The failed attempts themselves stop before
  // the cloud fetch.
  EXPECT_EQ(Seen("get_base_game_data"), 3u);
}

// The native login succeeds here and only the fetch is refused, so the account may count as logged
// in only after the cloud has answered.
TEST_F(AccountLogicTest, ACloudFetchFailureFailsTheLoginAndLeavesTheDataAlone) {
  runtime->GetUserData().GetPuzzleRecord(PuzzleType::MainStack)->SetMaxClearLevel(9);
  Reply("get_base_game_data", R"({"code":401,"data":null})");
  EXPECT_EQ(LoginWith(true, kGuest), 0);
  EXPECT_EQ(logic->state(), AccountLogic::State::loginFailed);
  EXPECT_FALSE(runtime->GetAccount().IsLogin());
  EXPECT_EQ(runtime->GetUserData().GetTotalPassedLevel(), 9);
  EXPECT_EQ(syncs, 0);
}

// A time the clock cannot hold (1e300 once reached a cast to long) makes the whole reply unreadable.
TEST_F(AccountLogicTest, ACloudReplyWithAnImpossibleTimestampIsRefusedAndLogged) {
  runtime->GetUserData().GetPuzzleRecord(PuzzleType::MainStack)->SetMaxClearLevel(9);
  UserData cloud;
  Shape(cloud, 25, 500);
  // The quoted 1800000000 fails by its type alone, as the same number unquoted is accepted
  // elsewhere. A null is refused too, whereas a reply with no timestamp key at all is accepted.
  for (const char* ts : {"1e300", "-1e300", "-5", "253402300800", "\"1800000000\"", "null"}) {
    // The text is joined by hand so that each value enters the JSON exactly as written. The cloud
    // copy at level 25 would beat the local 9, so a level still at 9 shows that the reply was
    // dropped as a whole.
    Reply("get_base_game_data",
          std::string(R"({"code":0,"timestamp":)") + ts + R"(,"data":)" + cloud.ToJSON().dump() + "}");
    qmtest::LogRecorder log;
    EXPECT_EQ(LoginWith(true, kGuest), 0) << ts;
    EXPECT_TRUE(log.Contains("timestamp is not a valid server time")) << ts;
    EXPECT_EQ(logic->state(), AccountLogic::State::loginFailed) << ts;
    EXPECT_EQ(runtime->GetUserData().GetTotalPassedLevel(), 9) << ts;
    EXPECT_FALSE(runtime->IsRealServerTime()) << ts;
  }
  EXPECT_EQ(syncs, 0);
}

TEST_F(AccountLogicTest, ANativeLoginThatNeverAnswersTimesOutAsAFailure) {
  platform->InitLoginSdk(server.http().Url(""), "true");
  int result = -1;
  logic->Login(Account::kvGuest, [&result](bool r) { result = r; });
  // One second before the limit the login is still open; two more seconds put it one second past,
  // so the time-out is bracketed from both sides.
  StepSeconds(AccountLogic::LOGIN_TIMEOUT - 1);
  EXPECT_EQ(logic->state(), AccountLogic::State::logging);
  EXPECT_EQ(result, -1);
  StepSeconds(2);
  EXPECT_EQ(logic->state(), AccountLogic::State::loginFailed);
  EXPECT_EQ(result, 0);
}

// A login asked for while another is in flight replaces it; the replaced caller is told false at once
// and never again, and the new attempt keeps its own time-out. A caller once told is never told again.
TEST_F(AccountLogicTest, EveryLoginCallerHearsOneOutcome) {
  platform->InitLoginSdk(server.http().Url(""), "true");  // an unscripted guest login is never answered
  Reply("get_base_game_data", R"({"code":0,"data":null})");
  // Lists instead of a flag: a caller told twice shows up as a second element.
  std::vector<bool> first, second, third, fourth;
  logic->Login(Account::kvGuest, [&](bool r) { first.push_back(r); });
  logic->Login(Account::kvGuest, [&](bool r) { second.push_back(r); });
  // Checked without a step in between, so the replaced caller must be answered inside the second
  // Login call.
  EXPECT_EQ(first, std::vector<bool>{false});
  EXPECT_TRUE(second.empty());
  StepSeconds(AccountLogic::LOGIN_TIMEOUT + 1);
  EXPECT_EQ(second, std::vector<bool>{false});
  EXPECT_EQ(first, std::vector<bool>{false});

  logic->Login(Account::kvGuest, [&](bool r) { third.push_back(r); });
  // Scripted after the third login has begun, so that one stays open and the fourth gets the
  // answer.
  DesktopNativePlugin::Get().ScriptLoginAnswer(true, kGuest);
  logic->Login(Account::kvGuest, [&](bool r) { fourth.push_back(r); });
  EXPECT_EQ(third, std::vector<bool>{false});
  ASSERT_TRUE(qmtest::PollUntil([&] { return !fourth.empty(); }, [this] { Step(); }));
  EXPECT_EQ(fourth, std::vector<bool>{true});
  // Runs past the limits of both attempts, to show that no timer left over from them fires into a
  // finished login.
  StepSeconds(AccountLogic::LOGIN_TIMEOUT + 1);
  EXPECT_EQ(third, std::vector<bool>{false});
  EXPECT_EQ(fourth, std::vector<bool>{true});
  EXPECT_EQ(syncs, 1);

  // A caller told true is done with: the next login replaces no attempt of its.
  std::vector<bool> fifth;
  DesktopNativePlugin::Get().ScriptLoginAnswer(true, kGuest);
  logic->Login(Account::kvGuest, [&](bool r) { fifth.push_back(r); });
  ASSERT_TRUE(qmtest::PollUntil([&] { return !fifth.empty(); }, [this] { Step(); }));
  EXPECT_EQ(fifth, std::vector<bool>{true});
  EXPECT_EQ(fourth, std::vector<bool>{true});
}

TEST_F(AccountLogicTest, AFailedUploadIsReportedAndSentAgain) {
  Reply("get_base_game_data", R"({"code":0,"data":null})");
  UserDataLogic* saver = runtime->AddLogic<UserDataLogic>();
  ASSERT_EQ(LoginWith(true, kGuest), 1);
  Reply("update_base_game_data", R"({"code":500,"data":null})");
  // Each reply is waited for in real time before the fake clock moves on past the request's time-out.
  auto awaitUpload = [&](std::size_t n) {
    // Seen rises when the request reaches the server, but the client may not have handled the
    // reply yet; waiting for Uploading to end covers that second half.
    ASSERT_TRUE(qmtest::PollUntil([&] { return Seen("update_base_game_data") >= n && !saver->Uploading(); },
                                  [this] { Step(); }));
  };
  awaitUpload(1);
  EXPECT_TRUE(saver->DirtyServer()) << "the refused upload stays due";
  {
    const Json body = server.Calls().back().body;
    std::vector<std::string> keys;
    for (auto& [k, v] : body.items()) keys.push_back(k);
    // The ordered JSON type keeps the keys in the order they were sent, so this pins the order of
    // the fields as well as their exact spelling.
    EXPECT_EQ(keys, (std::vector<std::string>{"userId", "clientId", "authorCode", "base_geme_data"}));
  }
  Reply("update_base_game_data", R"({"code":0,"data":null})");
  // The next cloud tick sends it again, though nothing changed.
  awaitUpload(2);
  // Every save folds the page statistics in, a counted change: while logged in, the data goes up on
  // every tick.
  for (std::size_t n = 3; n <= 4; ++n) {
    // One interval for each round: the third upload is due after the first, the fourth after the
    // second.
    StepSeconds(UserDataLogic::AUTO_SAVE_TO_SERVER_INTERVAL);
    awaitUpload(n);
  }
}

TEST_F(AccountLogicTest, ALoginTypeSwitchLogsOutTheOldTypeAndSyncsTheNewOne) {
  Reply("get_base_game_data", R"({"code":0,"data":null})");
  int result = -1;
  DesktopNativePlugin::Get().ScriptLoginAnswer(
      true, R"({"userId":"9","authorCode":"fb","purl":"http://p","userName":"Ann"})");
  // Both requests go over the event bus, the way other code reaches the logic, with the logout of
  // the old type ahead of the new login.
  EventManager::GlobalSend(AccountEvents::LogOutEvent::Create(Account::kvGuest));
  EventManager::GlobalSend(
      AccountEvents::RequestLoginEvent::Create(Account::facebook, [&result](bool r) { result = r; }));
  ASSERT_TRUE(qmtest::PollUntil([&] { return result != -1; }, [this] { Step(); }));
  EXPECT_EQ(result, 1);
  // One native logout is expected over both events, so the login itself must not add another.
  EXPECT_EQ(DesktopNativePlugin::Get().CountCalls("LogOutSocail"), 1u);
  EXPECT_EQ(runtime->GetAccount().mLoginType(), Account::facebook);
  // The answer's "userName" ends up as the nickname and its "purl" as the avatar address.
  EXPECT_EQ(runtime->GetAccount().NickName(), "Ann");
  EXPECT_EQ(runtime->GetAccount().AvatarUrl(), "http://p");
  EXPECT_EQ(syncs, 1);
}

}  // namespace
