/*
 * Logs a guest in through the platform object against a server running in the same process. The
 * fixture hands that server's port to the platform, and Login steps frames until the callback has
 * answered. One test uses the returned identity on a game endpoint and logs in again; the other
 * stops the server first.
 */
#include <gtest/gtest.h>

#include "core/netwrok_manager.h"
#include "engine/game_object.h"
#include "engine/web/web_client.h"
#include "platform/desktop/desktop_native_plugin.h"
#include "platform/platform.h"
#include "server_fixture.h"
#include "support/loopback_http_server.h"
#include "support/scene_fixture.h"

namespace {

using nlohmann::json;

// The desktop guest login end to end: bridge -> desktop plug-in -> our server -> native message.
class DesktopLoginTest : public qmtest::SceneTest {
 protected:
  DesktopLoginTest() {
    SingletonRegistry::ResetAllForTesting();
    DesktopNativePlugin::Get().ResetForTesting();
    platform = engine::GameObject::Create(Platform::OBJECT_NAME)->AddComponent<Platform>();
    // The server is a member, so it has been constructed by the time this body asks for its port.
    platform->InitLoginSdk("http://127.0.0.1:" + std::to_string(fx.server->port()), "true");
  }
  ~DesktopLoginTest() override {
    // Requests are aborted here, while the server and the log recorder still exist.
    engine::WebClient::Get().AbortAll();
    DesktopNativePlugin::Get().ResetForTesting();
  }
  std::pair<bool, std::string> Login() {
    int calls = 0;
    std::pair<bool, std::string> answer;
    platform->Login(Platform::kvGuest, [&](bool ok, const std::string& text) {
      ++calls;
      answer = {ok, text};
    });
    // The callback writes to locals of this function, so it must not return before the answer has
    // come.
    EXPECT_TRUE(qmtest::PollUntil([&] { return calls > 0; }, [this] { Step(); }));
    return answer;
  }

  qmtest::ThreadSafeLogRecorder log;
  qmtest::ServerFixture fx;
  Platform* platform = nullptr;
};

TEST_F(DesktopLoginTest, GuestLoginGetsAServerIdentityAndKeepsIt) {
  ASSERT_TRUE(fx.ok);
  auto [ok, text] = Login();
  ASSERT_TRUE(ok) << text;
  auto info = json::parse(text);
  // The id arrives as text but is sent to the game server as a number, hence the conversion below.
  ASSERT_TRUE(info["userId"].is_string());
  ASSERT_TRUE(info["authorCode"].is_string());
  // The identity works on the game server.
  json identity = {
      {"userId", std::stoll(info["userId"].get<std::string>())}, {"clientId", "c"}, {"authorCode", info["authorCode"]}};
  EXPECT_EQ(fx.Post("get_base_game_data", identity)["code"], 0);

  auto [again, text2] = Login();
  ASSERT_TRUE(again);
  EXPECT_EQ(json::parse(text2)["userId"], info["userId"]) << "the same data folder logs into the same account";
}

TEST_F(DesktopLoginTest, UnreachableServerAnswersLoginFailed) {
  ASSERT_TRUE(fx.ok);
  fx.server->Stop();
  auto [ok, text] = Login();
  EXPECT_FALSE(ok);
  // rfind with position 0 matches only at the start, so this says the text does not begin with
  // that prefix.
  EXPECT_NE(text.rfind("socail", 0), 0u) << "a guest failure is retried by the game";
}

}  // namespace
