#include "platform/platform.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

#include "core/netwrok_manager.h"
#include "core/singleton.h"
#include "engine/game_object.h"
#include "engine/storage.h"
#include "engine/time.h"
#include "engine/web/web_client.h"
#include "platform/desktop/desktop_native_plugin.h"
#include "platform/native_plugin.h"
#include "support/log_recorder.h"
#include "support/loopback_http_server.h"
#include "support/scene_fixture.h"

namespace {

// A plug-in object with canned answers that counts what it was asked.
class FakeNative final : public INativeObject {
 public:
  std::map<std::string, std::string> answers;
  std::map<std::string, int> calls;
  // Gains one entry for every call of any method, so back() is the newest call and at(0) the
  // first.
  std::vector<std::vector<std::string>> lastArgs;
  // Runs inside Call, before the answer is returned, so a test can react while the bridge is still
  // waiting for the native side.
  std::function<void(const std::string&)> onCall;
  std::string Call(const std::string& method, const std::vector<std::string>& args) override {
    ++calls[method];
    lastArgs.push_back(args);
    if (onCall) onCall(method);
    return answers.count(method) ? answers[method] : std::string();
  }
};

class PlatformTest : public qmtest::SceneTest {
 protected:
  PlatformTest() {
    auto a = std::make_unique<FakeNative>();
    auto b = std::make_unique<FakeNative>();
    // The raw pointers are taken before the owners are moved into NativePlugin. They are good only
    // until the destructor installs empty plug-ins.
    agent = a.get();
    activity = b.get();
    // Comes before the Platform component is created, so that the bridge finds the fakes from its
    // first call on.
    NativePlugin::Install(std::move(a), std::move(b));
    platform = engine::GameObject::Create(Platform::OBJECT_NAME)->AddComponent<Platform>();
  }
  ~PlatformTest() override { NativePlugin::Install(nullptr, nullptr); }

  FakeNative* agent = nullptr;
  FakeNative* activity = nullptr;
  Platform* platform = nullptr;
};

TEST_F(PlatformTest, LanguageMapAndItsCache) {
  struct Case {
    const char* device;
    // Both "id" and "in" stand for Indonesian and give the same table, and "sv" ends at English.
    const char* table;
  } cases[] = {{"id", "IN"}, {"in", "IN"}, {"zhs", "CHS"}, {"ja", "JP"}, {"nl", "DU"}, {"sv", "EN"}, {"EN", "EN"}};
  for (const auto& c : cases) EXPECT_EQ(Platform::SystemLangToLanguageCode(c.device), c.table) << c.device;
  EXPECT_EQ(PlatformUtils::LangMap().size(), 16u);

  agent->answers["getLanguage"] = "id";
  EXPECT_EQ(platform->GetSystemLanguage(), "IN");
  // The changed answer makes the cache visible: without it the second call would return the French
  // table.
  agent->answers["getLanguage"] = "fr";
  EXPECT_EQ(platform->GetSystemLanguage(), "IN") << "the mapped code is kept for the run";
  EXPECT_EQ(agent->calls["getLanguage"], 1);
}

TEST_F(PlatformTest, UdidAsksOnceAndEmptyAnswersAreNotKept) {
  // The fake has no answer yet, so this returns an empty text, which must not be cached. The next
  // call asks again and keeps "device-42", and the third is served from the cache, which makes two
  // native calls in all.
  EXPECT_EQ(platform->GetUDID(), "");
  agent->answers["getUDID"] = "device-42";
  EXPECT_EQ(platform->GetUDID(), "device-42");
  EXPECT_EQ(platform->GetUDID(), "device-42");
  EXPECT_EQ(agent->calls["getUDID"], 2);
  EXPECT_EQ(agent->lastArgs.at(0).size(), 1u) << "a fresh GUID goes along";
  // A GUID in text form has 32 hex digits and 4 hyphens.
  EXPECT_EQ(agent->lastArgs.at(0)[0].size(), 36u);
  agent->answers["getCountryCode"] = "DE";
  platform->GetCountryCode();
  platform->GetCountryCode();
  EXPECT_EQ(agent->calls["getCountryCode"], 1);
}

TEST_F(PlatformTest, LoginAnswerArrivesOnTheNextFrameUnescaped) {
  std::vector<std::pair<bool, std::string>> answers;
  platform->Login(Platform::kvGuest, [&](bool ok, const std::string& text) { answers.emplace_back(ok, text); });
  EXPECT_EQ(activity->calls["Login"], 1);
  EXPECT_EQ(activity->lastArgs.back(), std::vector<std::string>{"kvGuest"});
  engine::NativeMessages::Post("Platform", "onLoginSuccess", "{\"userId\":\"5\",\"userName\":\"caf\\u00e9\"}");
  EXPECT_TRUE(answers.empty());
  Step();
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_TRUE(answers[0].first);
  EXPECT_EQ(answers[0].second, "{\"userId\":\"5\",\"userName\":\"caf\xc3\xa9\"}");
  EXPECT_TRUE(Platform::isLogin);
}

TEST_F(PlatformTest, AnImmediateLoginAnswerFindsItsReceiver) {
  // Fails the login from within the native call. This works only if Login stores its callback
  // before it calls out; stored afterwards, the callback would miss the answer.
  activity->onCall = [this](const std::string& method) {
    if (method == "Login") platform->onLoginFailed("no network");
  };
  std::vector<std::string> failures;
  platform->Login(Platform::facebook, [&](bool ok, const std::string& text) { failures.push_back(text); });
  EXPECT_EQ(failures, std::vector<std::string>{"no network"});
}

TEST_F(PlatformTest, AnswerWithoutReceiverIsDroppedSafely) {
  qmtest::LogRecorder log;
  engine::NativeMessages::Post("Platform", "onLoginSuccess", "{\"userId\":\"1\"}");
  engine::NativeMessages::Post("Platform", "onLoginFailed", "x");
  // An escape with two digits instead of four, and a backslash at the very end: unescaping must
  // get through both without reading past the text.
  engine::NativeMessages::Post("Platform", "onLoginSuccess", "bad \\u12 escape \\");
  Step();
  int dropped = 0;
  for (const auto& [level, line] : log.Lines()) {
    if (level != engine::LogLevel::Warning) continue;
    dropped += line.find("login answer with no pending login; dropped") != std::string::npos ? 1 : 0;
    dropped += line.find("login failure with no pending login; dropped") != std::string::npos ? 10 : 0;
  }
  EXPECT_EQ(dropped, 12) << "two answers and one failure, each dropped with its line";
  // A login started afterwards hears only its own answer, not a stale one.
  std::vector<std::string> answers;
  platform->Login(Platform::kvGuest, [&](bool, const std::string& text) { answers.push_back(text); });
  // Two frames with nothing posted, in which a kept answer would show up in the new callback.
  Step(2);
  EXPECT_TRUE(answers.empty());
  engine::NativeMessages::Post("Platform", "onLoginFailed", "own");
  Step();
  EXPECT_EQ(answers, std::vector<std::string>{"own"});
}

TEST_F(PlatformTest, CallsCarryTheirPayloads) {
  // An empty name goes out as "track".
  platform->GAReport("", "{\"a\":1}");
  EXPECT_EQ(activity->lastArgs.back(), (std::vector<std::string>{"track", "{\"a\":1}"}));
  ShareObject share;
  // Only the title is set. The other fields must still be in the JSON, as 0 or empty text and in
  // this order, since the whole string is compared.
  share.title = "t";
  platform->NativeShare(share);
  EXPECT_EQ(agent->lastArgs.back().at(0),
            "{\"type\":0,\"title\":\"t\",\"content\":\"\",\"url\":\"\",\"imagePath\":\"\"}");
  NotifyObjectList list;
  NotifyObject n;
  n.type = 2;
  n.time = 99;
  list.list.push_back(n);
  platform->ScheduleNotifications(list);
  EXPECT_EQ(agent->lastArgs.back().at(0),
            "{\"list\":[{\"type\":2,\"title\":\"\",\"content\":\"\",\"param\":\"\",\"time\":99,\"icon\":\"\","
            "\"subText\":\"\"}]}");
  platform->Pay("0.99", "1", "coins_1", "Coins", "7", "10012", "google", "ord-1");
  // The eight arguments are handed on unchanged and in the order given.
  EXPECT_EQ(activity->lastArgs.back(),
            (std::vector<std::string>{"0.99", "1", "coins_1", "Coins", "7", "10012", "google", "ord-1"}));
  const std::size_t calls = activity->lastArgs.size();
  platform->Pay(std::string("{\"prodId\":\"coins_1\"}"));
  EXPECT_EQ(activity->lastArgs.size(), calls) << "the request form reaches nothing native";
  // Starts at the value that is not expected, so a callback that never runs fails the check.
  NotifyStatus status = NotifyStatus::Denied;
  platform->GetNotificationStatus([&](NotifyStatus s) { status = s; });
  EXPECT_EQ(status, NotifyStatus::Authorized);
}

TEST_F(PlatformTest, APayloadWithBrokenUtf8GoesOutWithReplacementCharacters) {
  // A title cut inside a character used to throw on its way to the plug-in.
  ShareObject share;
  // C3 opens a two-byte character, but the text ends there. It goes out as EF BF BD, the UTF-8
  // form of the replacement character U+FFFD.
  share.title = "caf\xC3";
  EXPECT_EQ(share.ToJson(),
            "{\"type\":0,\"title\":\"caf\xEF\xBF\xBD\",\"content\":\"\",\"url\":\"\",\"imagePath\":\"\"}");
  NotifyObjectList list;
  NotifyObject n;
  // The byte FF can stand nowhere in valid UTF-8, so this covers a wrong byte as well as a
  // character cut short.
  n.content = "\xFF";
  list.list.push_back(n);
  EXPECT_NE(list.ToJSON().find("\xEF\xBF\xBD"), std::string::npos);
  EXPECT_NO_THROW(platform->NativeShare(share));
}

TEST_F(PlatformTest, ASecondBridgeStaysOutOfTheWay) {
  qmtest::LogRecorder log;
  // The second component only logs; the instance stays the first one, which holds the state the
  // game already uses.
  engine::GameObject::Create("Platform2")->AddComponent<Platform>();
  EXPECT_TRUE(log.Contains("Platform instance already exist."));
  EXPECT_EQ(Platform::Instance(), platform);
}

// ---- the desktop stand-in ----

class DesktopPluginTest : public qmtest::SceneTest {
 protected:
  DesktopPluginTest() {
    DesktopNativePlugin::Get().ResetForTesting();
    platform = engine::GameObject::Create(Platform::OBJECT_NAME)->AddComponent<Platform>();
  }
  ~DesktopPluginTest() override { DesktopNativePlugin::Get().ResetForTesting(); }
  Platform* platform = nullptr;
};

TEST_F(DesktopPluginTest, DeviceIdIsStablePerDataFolder) {
  auto& plugin = DesktopNativePlugin::Get();
  std::string first = plugin.agent()->Call("getUDID", {"guid-a"});
  EXPECT_EQ(first, "guid-a");
  // The id offered first has been stored, so a later offer is ignored.
  EXPECT_EQ(plugin.agent()->Call("getUDID", {"guid-b"}), "guid-a");
  // Switches to another data folder, where no id is stored yet, and so the offered one is taken.
  qmtest::ScopedDataFolder other;
  EXPECT_EQ(plugin.agent()->Call("getUDID", {"guid-c"}), "guid-c");
}

TEST_F(DesktopPluginTest, LocaleFromTheEnvironment) {
  struct Case {
    const char* value;
    const char* language;
    // The encoding after the dot and the modifier after the @ are cut off, and the country is put
    // in upper case. "C" and an empty value give en and US, and a language without a country keeps
    // itself and gets US.
    const char* country;
  } cases[] = {{"de_DE.UTF-8", "de", "DE"}, {"id_ID", "id", "ID"}, {"pt_br.utf8@euro", "pt", "BR"},
               {"C", "en", "US"},           {"", "en", "US"},      {"fr", "fr", "US"}};
  for (const auto& c : cases) {
    auto l = DesktopLocale::Parse(c.value);
    EXPECT_EQ(l.language, c.language) << c.value;
    EXPECT_EQ(l.country, c.country) << c.value;
  }
}

TEST_F(DesktopPluginTest, NotificationsAreRecordedUntilCancelled) {
  qmtest::LogRecorder log;
  NotifyObjectList list;
  NotifyObject a;
  a.type = 1;
  a.title = "Come back";
  a.content = "Your words wait";
  a.time = 60000;
  list.list.push_back(a);
  a.type = 2;
  a.time = 120000;
  list.list.push_back(a);
  platform->ScheduleNotifications(list);
  // Gives a null value if there is no file and a discarded one if it does not parse, without
  // throwing. Neither is an array, so the assertion on is_array catches both.
  auto read = [] {
    auto text = engine::ReadFile(DesktopNativePlugin::NotificationsFile());
    return text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
  };
  nlohmann::json pending = read();
  ASSERT_TRUE(pending.is_array());
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[1]["id"], 2);
  // The time in the request is a delay in milliseconds, stored as a moment: 120000 means two
  // minutes from now. The exact match needs a clock that does not move between the scheduling and
  // this line.
  EXPECT_EQ(pending[1]["fireAtUtcMillis"], engine::Time::UtcNowMillis() + 120000);
  EXPECT_EQ(pending[0]["title"], "Come back");
  EXPECT_EQ(pending[0]["text"], "Your words wait");
  EXPECT_TRUE(log.Contains("2 notifications scheduled"));

  platform->CancelNotifications();
  EXPECT_EQ(read(), nlohmann::json::array());
  EXPECT_TRUE(log.Contains("notifications cancelled"));

  // A damaged list keeps nothing and says so.
  DesktopNativePlugin::Get().agent()->Call("scheduleNotifications", {"{not json"});
  // The damaged request leaves an empty list in the file, not a broken or absent one.
  EXPECT_EQ(read(), nlohmann::json::array());
  EXPECT_TRUE(log.Contains("unreadable list"));
}

TEST_F(DesktopPluginTest, ScriptedLoginAnswersOnALaterFrame) {
  DesktopNativePlugin::Get().ScriptLoginAnswer(true, "{\"userId\":\"3\",\"authorCode\":\"x\"}");
  int calls = 0;
  // A success adds 1 and a failure 100, so a sum of 1 means exactly one answer, and a good one.
  platform->Login(Platform::kvGuest, [&](bool ok, const std::string&) { calls += ok ? 1 : 100; });
  EXPECT_EQ(calls, 0);
  Step();
  EXPECT_EQ(calls, 1);
}

TEST_F(DesktopPluginTest, SocialLoginFailsWithoutAutomaticRetry) {
  std::string message;
  platform->Login(Platform::facebook, [&](bool ok, const std::string& text) { message = text; });
  Step();
  // Finding the word at position 0 means that the message starts with it; the spelling is the one
  // in the message itself.
  EXPECT_EQ(message.rfind("socail", 0), 0u) << message;
}

// Keeps the argument of each OnPayCallback and passes over other messages.
struct PayReceiver : engine::Component, engine::INativeMessageReceiver {
  std::vector<std::string> results;
  void OnNativeMessage(std::string_view method, std::string_view argument) override {
    if (method == "OnPayCallback") results.emplace_back(argument);
  }
};

TEST_F(DesktopPluginTest, PayIsRecordedAndAScriptedFailureAnswersPayManager) {
  auto* pay = engine::GameObject::Create("PayManager")->AddComponent<PayReceiver>();
  // A script holds for one payment only. The second payment needs its own, and the third, with
  // none left, gets the headless answer "1".
  DesktopNativePlugin::Get().ScriptPayAnswer("2");
  platform->Pay("0.99", "1", "coins_1", "Coins", "7", "10012", "google", "ord-1");
  EXPECT_EQ(DesktopNativePlugin::Get().CountCalls("Pay"), 1u);
  EXPECT_TRUE(pay->results.empty());
  Step();
  EXPECT_EQ(pay->results, std::vector<std::string>{"2"});
  DesktopNativePlugin::Get().ScriptPayLost();
  platform->Pay("0.99", "1", "coins_1", "Coins", "7", "10012", "google", "ord-2");
  // Several frames, so that an answer that was merely late would be noticed too.
  Step(3);
  EXPECT_EQ(pay->results.size(), 1u) << "a lost answer";
  // Headless and unscripted: bought at once.
  platform->Pay("0.99", "1", "coins_1", "Coins", "7", "10012", "google", "ord-3");
  Step();
  EXPECT_EQ(pay->results, (std::vector<std::string>{"2", "1"}));
}

// The stand-in against an account platform whose replies the test writes.
class DesktopReplyTest : public DesktopPluginTest {
 protected:
  DesktopReplyTest() {
    // Starts from new singletons, so that no network state from an earlier test is used.
    SingletonRegistry::ResetAllForTesting();
    NetwrokManager::Instance();
    // The handler runs on a thread of the server while the test thread changes the reply, so both
    // sides take the mutex. The route has to be in place before the server starts.
    server.server().Post(R"(/api/account/(.+))", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex);
      res.set_content(reply, "application/json");
    });
    server.Start();
    // Comes after Start, because the address it passes on includes the port the server listens on.
    DesktopNativePlugin::Get().agent()->Call("InitAloneSDK", {server.Url("")});
  }
  ~DesktopReplyTest() override {
    // Running requests are dropped before the engine and the singletons they may answer to go
    // away. The body runs before the members are destroyed, so the server is still there at this
    // point.
    engine::WebClient::Get().AbortAll();
    engine::Engine::Get().Reset();
    SingletonRegistry::ResetAllForTesting();
  }
  void Reply(std::string text) {
    std::lock_guard lock(mutex);
    reply = std::move(text);
  }
  // A failed assertion here leaves only this helper, not the test, so callers have to check their
  // condition again afterwards.
  void StepUntil(const std::function<bool()>& done) {
    ASSERT_TRUE(qmtest::PollUntil(done, [this] { Step(); })) << "no answer came";
  }

  qmtest::LoopbackHttpServer server;
  std::mutex mutex;
  std::string reply;
};

TEST_F(DesktopReplyTest, AnUnusableLoginReplyAnswersAFailedLogin) {
  // Each reply breaks one rule: the code must be the number 0, and the data an object with a
  // numeric userId and an authorCode, both as text. All must end in the same failure message, so
  // no broken reply leaves the login without an answer.
  const char* replies[] = {
      R"({"code":0,"data":{"authorCode":"a"}})",                 // no "userId"
      R"({"code":"0","data":{"userId":"5","authorCode":"a"}})",  // a text code
      R"({"code":0,"data":{"userId":5,"authorCode":"a"}})",      // a number where a text belongs
      R"({"code":0,"data":{"userId":"5x","authorCode":"a"}})",
      R"({"code":0,"data":{"userId":"5"}})",
      R"({"code":0,"data":"5"})",
      R"({"code":3,"data":{"userId":"5","authorCode":"a"}})",
      R"([0])",
      "not json",
  };
  for (const char* text : replies) {
    Reply(text);
    // Made anew in every round, so the wait cannot end on the answer to the reply before.
    std::optional<std::pair<bool, std::string>> answer;
    platform->Login(Platform::kvGuest, [&](bool ok, const std::string& msg) { answer.emplace(ok, msg); });
    StepUntil([&] { return answer.has_value(); });
    ASSERT_TRUE(answer) << text;
    EXPECT_FALSE(answer->first) << text;
    EXPECT_EQ(answer->second, "login failed: bad reply") << text;
  }
  Reply(R"({"code":0,"data":{"userId":"12","authorCode":"code-12"}})");
  std::optional<std::pair<bool, std::string>> answer;
  platform->Login(Platform::kvGuest, [&](bool ok, const std::string& msg) { answer.emplace(ok, msg); });
  StepUntil([&] { return answer.has_value(); });
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->first);
  // On success the callback gets the data object alone, without the code around it.
  EXPECT_EQ(answer->second, R"({"userId":"12","authorCode":"code-12"})");
}

TEST_F(DesktopReplyTest, AnUnusableOrderReplyAnswersAFailedPay) {
  // The payments need a logged-in account, so a good login reply is served first and replaced by
  // the order replies below.
  Reply(R"({"code":0,"data":{"userId":"12","authorCode":"code-12"}})");
  bool loggedIn = false;
  platform->Login(Platform::kvGuest, [&](bool ok, const std::string&) { loggedIn = ok; });
  StepUntil([&] { return loggedIn; });
  ASSERT_TRUE(loggedIn);

  auto* pay = engine::GameObject::Create("PayManager")->AddComponent<PayReceiver>();
  // Only the whole number 0 records the order. A code of 0.5 must be refused and not cut down to
  // 0, while empty data does no harm, since the code alone decides.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"code":"0"})", "0,order not recorded"},
      {R"({"code":0.5})", "0,order not recorded"},
      {"", "0,order not recorded"},
      {R"({"code":0,"data":null})", "1"},
  };
  for (const auto& [text, expected] : cases) {
    Reply(text);
    pay->results.clear();
    // Scripts a bought answer for every case, so a failed result can come only from the order
    // reply. It is set again in each round because a script is used up by one payment.
    DesktopNativePlugin::Get().ScriptPayAnswer("1");
    platform->Pay("0.99", "1", "coins_1", "Coins", "12", "10012", "google", "ord-1");
    StepUntil([&] { return !pay->results.empty(); });
    EXPECT_EQ(pay->results, std::vector<std::string>{expected}) << text;
  }
}

}  // namespace
