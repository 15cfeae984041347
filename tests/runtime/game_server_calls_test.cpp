/*
 * Checks the requests sent to the game server and how replies are read. Fixture tests make a call
 * against a local recording server, step frames until the request is seen, then compare the
 * recorded body or the callback's values; a canned reply, where needed, must be set before the
 * call. The GameServerReply tests use no server and pass reply text straight to the parsing
 * functions.
 */
#include "runtime/game_server_calls.h"

#include <gtest/gtest.h>

#include "core/singleton.h"
#include "support/game_server_stand_in.h"
#include "support/scene_fixture.h"

namespace {

using Json = GameServerCalls::Json;

class GameServerCallsTest : public qmtest::SceneTest {
 protected:
  GameServerCallsTest() {
    // Drops singletons left by earlier tests before the network manager is created anew.
    SingletonRegistry::ResetAllForTesting();
    NetwrokManager::Instance();
    server.Start();
    account.SetUserId(42);
    account.SetAuthorCode("code-42");
    account.SetIsLogin(true);
  }
  // n counts all requests since the fixture began, not new ones. A failed ASSERT leaves only this
  // helper, so the test itself runs on.
  void StepUntilSeen(std::size_t n) {
    ASSERT_TRUE(qmtest::StepUntilAnswered([this] { return server.Seen(); }, n, [this] { Step(); }));
  }

  qmtest::RecordingGameServer server;
  Account account = Account::Create();
};

TEST_F(GameServerCallsTest, CountRequestsCarryTheIdentityInOrderAndNeedALogin) {
  GameServerCalls::AddRvCountToServer(account);
  StepUntilSeen(1);
  const auto seen = server.Calls();
  EXPECT_EQ(seen[0].name, "add_rv_count");
  std::vector<std::string> keys;
  for (auto& [k, v] : seen[0].body.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"userId", "clientId", "authorCode"}));
  EXPECT_EQ(seen[0].body["userId"], 42);
  EXPECT_EQ(seen[0].body["authorCode"], "code-42");
}

TEST_F(GameServerCallsTest, NothingIsSentWhileLoggedOut) {
  account.SetIsLogin(false);
  int calls = 0;
  GameServerCalls::AddRvCountToServer(account);
  GameServerCalls::AddInterCountToServer(account);
  // Logged out, this call never reports, while the two below answer false through their callbacks.
  GameServerCalls::GetCashReachInfoFromServer(account, [&](bool) { ++calls; });
  std::vector<bool> answers;
  GameServerCalls::GetHBConfig(account, 2, "version_control",
                               [&](bool ok, const std::string*, const Json*) { answers.push_back(ok); });
  GameServerCalls::GetDebugPermission(account, "debug", "pwd", [&](bool ok) { answers.push_back(ok); });
  Step(5);
  EXPECT_EQ(server.Seen(), 0u);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(answers, (std::vector<bool>{false, false}));
}

TEST_F(GameServerCallsTest, HbConfigPicksTheLowestNameAndSendsTheGroupKey) {
  // hb_3 comes first in the reply, so simply taking the first entry would fail.
  server.SetReply(R"({"code":0,"data":{"hb_3":{"conf":{"x":3}},"hb_1":{"conf":{"x":1}}}})");
  std::string name;
  Json conf;
  GameServerCalls::GetHBConfig(account, 2, "version_control", [&](bool ok, const std::string* n, const Json* c) {
    // On a failure ASSERT leaves the lambda before either pointer is read.
    ASSERT_TRUE(ok);
    name = *n;
    conf = *c;
  });
  StepUntilSeen(1);
  EXPECT_EQ(name, "hb_1");
  EXPECT_EQ(conf["x"], 1);
  const auto seen = server.Calls();
  EXPECT_EQ(seen[0].name, "check/config");
  EXPECT_EQ(seen[0].body["version_control"], "android_2");
  EXPECT_FALSE(seen[0].body.contains("authorCode"));
}

TEST_F(GameServerCallsTest, CashReachInfoIsTrueOnlyForANonZeroInteger) {
  std::vector<bool> answers;
  // 3 gives true and 0 false; the text "1" is false too, as it is not an integer.
  for (const char* r : {R"({"code":0,"data":3})", R"({"code":0,"data":0})", R"({"code":0,"data":"1"})"}) {
    server.SetReply(r);
    std::size_t before = server.Seen();
    GameServerCalls::GetCashReachInfoFromServer(account, [&](bool v) { answers.push_back(v); });
    StepUntilSeen(before + 1);
  }
  EXPECT_EQ(answers, (std::vector<bool>{true, false, false}));
  server.SetReply(R"({"code":1,"data":3})");
  GameServerCalls::GetCashReachInfoFromServer(account, [&](bool v) { answers.push_back(v); });
  // The loop made three requests, so this is the fourth. Its data of 3 would mean true, but code 1
  // suppresses the callback.
  StepUntilSeen(4);
  EXPECT_EQ(answers.size(), 3u) << "a failure reports nothing";
}

TEST(GameServerReply, CountsOnlyWithCodeZero) {
  EXPECT_EQ(NetwrokManager::ReplyData(true, R"({"code":0,"data":{"a":1}})").value(), Json({{"a", 1}}));
  EXPECT_TRUE(NetwrokManager::ReplyData(true, R"({"code":0})").has_value());
  for (const char* bad : {R"({"code":1,"data":1})", R"({"data":1})", "not json", R"({"code":"0"})", "[0]", ""}) {
    EXPECT_FALSE(NetwrokManager::ReplyData(true, bad)) << bad;
  }
  EXPECT_FALSE(NetwrokManager::ReplyData(false, R"({"code":0,"data":1})"));
}

TEST(GameServerReply, DeeplyNestedReplyIsRefusedWithoutCrashing) {
  // 200,000 levels overflowed the stack when the reply's data was copied out.
  const std::size_t depth = 200000;
  const std::string deep = R"({"code":0,"data":)" + std::string(depth, '[') + std::string(depth, ']') + "}";
  EXPECT_FALSE(NetwrokManager::ReplyData(true, deep));
  // Eight levels of the same shape pass, so the refusal above is due to depth, not to arrays as
  // data.
  const std::string shallow = R"({"code":0,"data":)" + std::string(8, '[') + std::string(8, ']') + "}";
  EXPECT_TRUE(NetwrokManager::ReplyData(true, shallow));
}

TEST(GameServerReply, HbNames) {
  EXPECT_EQ(GameServerCalls::TryFindName(Json::parse(R"({"hb_3":1,"hb_1":2})")), "hb_1");
  // 100 is past the highest number accepted, while the hb_99 below still passes.
  EXPECT_FALSE(GameServerCalls::TryFindName(Json::parse(R"({"hb_100":1})")));
  EXPECT_EQ(GameServerCalls::TryFindName(Json::parse(R"({"hb_99":1})")), "hb_99");
}

}  // namespace
