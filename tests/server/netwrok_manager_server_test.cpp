/*
 * Sends requests through the game's NetwrokManager to a loopback server and checks what the
 * completion callback receives. Each test starts from reset singletons and a freshly loaded body
 * key, then steps scene frames until the reply arrives. One test gets its replies, the other swaps
 * the client's key and expects a refusal.
 */
#include <gtest/gtest.h>

#include "core/deploy_settings.h"
#include "core/netwrok_manager.h"
#include "engine/web/web_client.h"
#include "server_fixture.h"
#include "support/loopback_http_server.h"
#include "support/scene_fixture.h"

namespace {

using nlohmann::json;

// The game's own request path (NetwrokManager -> HttpRequest -> web client) against our server.
class NetwrokManagerServerTest : public qmtest::SceneTest {
 protected:
  NetwrokManagerServerTest() {
    SingletonRegistry::ResetAllForTesting();
    NetwrokManager::LoadBodyKey();
  }
  ~NetwrokManagerServerTest() override {
    // Runs before the members are destroyed, so requests are aborted while the server fixture
    // still exists.
    engine::WebClient::Get().AbortAll();
    DeploySettings::Reload();
  }

  // (success, text) of one exchange, stepping frames until it reports.
  std::pair<bool, std::string> Exchange(const std::string& endpoint, const std::string& body) {
    int calls = 0;
    std::pair<bool, std::string> result;
    NetwrokManager::Instance()->SendHttpRequest(
        fx.server->BaseUrl() + endpoint, body, true,
        [&](bool ok, const std::string& text, const std::shared_ptr<Nivra::HttpRequest>&) {
          ++calls;
          result = {ok, text};
        });
    EXPECT_TRUE(qmtest::PollUntil([&] { return calls > 0; }, [this] { Step(); }));
    // Three extra frames give a duplicate callback time to show up in the count below.
    Step(3);
    EXPECT_EQ(calls, 1);
    return result;
  }

  // Declared before fx, so it is built first and outlives the server.
  qmtest::ThreadSafeLogRecorder log;
  qmtest::ServerFixture fx;
};

TEST_F(NetwrokManagerServerTest, KnownBodyOpensOnTheServerWithTheConfiguredKey) {
  ASSERT_TRUE(fx.ok);
  auto [ok, text] = Exchange("get_word_df", "{\"word\":\"river\"}");
  ASSERT_TRUE(ok) << text;
  auto reply = json::parse(text);
  EXPECT_EQ(reply["code"], 0);
  EXPECT_EQ(reply["data"]["word"], "river");

  auto [timeOk, timeText] = Exchange("get_current_time", "");
  EXPECT_TRUE(timeOk);
  EXPECT_EQ(timeText, std::to_string(qmtest::ServerFixture::kNow));
}

TEST_F(NetwrokManagerServerTest, AClientWithAnotherKeyIsRefused) {
  ASSERT_TRUE(fx.ok);
  DeploySettings::SetOverrideForTesting("httpBodyKey", "\"AAAAAAAAAAAAAAAA\"");
  // The constructor already loaded a key, so the override needs another load.
  NetwrokManager::LoadBodyKey();
  auto [ok, text] = Exchange("get_word_df", "{\"word\":\"river\"}");
  EXPECT_FALSE(ok);
  // On refusal the callback's text is the status line.
  EXPECT_EQ(text, "HTTP/1.1 400 Bad Request");
  DeploySettings::SetOverrideForTesting("httpBodyKey", "\"Qm7rLw2xPa9sKd4v\"");
}

}  // namespace
