/*
 * Runs HttpRequest coroutines against a loopback server and checks what reaches the wire, the
 * callback and the log. The fixture sets the static key and IV, registers one handler per scenario
 * and starts the server; Send then starts a request on the owner component, and the test steps
 * frames until the callback has filled an Outcome. Frames have to be stepped for an outcome to
 * arrive, since none is delivered from inside StartCoroutine. The handlers run on the server's own
 * threads, so the strings they share with the test are read and written under the mutex.
 */
#include "framework/http_request.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <mutex>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/web/web_client.h"
#include "framework/body_cipher.h"
#include "support/loopback_http_server.h"
#include "support/scene_fixture.h"

namespace {

using Nivra::HttpRequest;

struct Owner : engine::Component {};

struct Outcome {
  // A count rather than a flag, so a second callback for the same request shows up as 2.
  int calls = 0;
  bool success = false;
  std::string text;
};

class HttpRequestTest : public qmtest::SceneTest {
 protected:
  HttpRequestTest() {
    // Both are static and outlive a test, so setting them here also undoes the key that the cipher
    // failure test replaces. Sixteen characters give the 128 bits AES-128 needs.
    HttpRequest::KEY = "Qm9zPi5sJk0mGl7u";
    HttpRequest::IV = "Qm9zPi5sJk0mGl7u";
    owner = engine::GameObject::Create("Net")->AddComponent<Owner>();
    server.server().Post("/capture", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      bodies.push_back(req.body);
      contentTypes.push_back(req.get_header_value("Content-Type"));
      res.set_content("{\"code\":0,\"data\":\"plain reply\"}", "application/json");
    });
    server.server().Post("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("{\"stack\":\"server internals\"}", "application/json");
    });
    server.server().Post("/never", server.NeverAnswer());
    server.server().Post("/moved", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mutex);
      res.status = 307;  // repeats the POST with its body wherever it points
      res.set_header("Location", redirectTarget);
    });
    server.Start();
  }
  ~HttpRequestTest() override {
    // The handlers capture this, so the server is stopped while the members still exist: server is
    // declared before mutex, bodies and redirectTarget and would be destroyed after them.
    engine::WebClient::Get().AbortAll();
    server.Stop();
  }

  // The callback keeps a reference to out, so out must live as long as frames are stepped for this
  // request. The coroutine belongs to owner, and destroying that component's object ends the
  // callback too.
  std::shared_ptr<HttpRequest> Send(const std::string& path, const std::string& param, bool encrypt, Outcome& out,
                                    int timeout = 30) {
    auto r = HttpRequest::Create(
        server.Url(path), param, encrypt,
        [&out](bool ok, const std::string& text, const std::shared_ptr<HttpRequest>&) {
          ++out.calls;
          out.success = ok;
          out.text = text;
        },
        HttpRequest::Method::POST, timeout);
    owner->StartCoroutine(r->DoRequest());
    return r;
  }
  // Frames with a little real time each, so the loopback transfer can move.
  bool StepUntil(const Outcome& out) {
    return qmtest::PollUntil([&] { return out.calls > 0; }, [this] { Step(); });
  }
  // Returns a copy, so the caller can look at it while handlers go on appending. It takes the
  // mutex itself, which is not recursive, so a test must not hold the lock when calling it.
  std::vector<std::string> Bodies() {
    std::lock_guard lock(mutex);
    return bodies;
  }

  Owner* owner = nullptr;
  qmtest::LoopbackHttpServer server;
  std::mutex mutex;
  std::vector<std::string> bodies;
  std::vector<std::string> contentTypes;
  std::string redirectTarget;
};

TEST_F(HttpRequestTest, EmptyEncryptedBodyIsExactlyAnEmptySecret) {
  Outcome out;
  // The empty text is not enciphered: with PKCS7 padding it would give one 16-byte block, 24
  // Base64 characters, where the server must see an empty string.
  Send("/capture", "", true, out);
  ASSERT_TRUE(StepUntil(out));
  ASSERT_EQ(Bodies().size(), 1u);
  EXPECT_EQ(Bodies()[0], "{\"secret\":\"\"}");
  std::lock_guard lock(mutex);
  EXPECT_EQ(contentTypes[0], "application/json; charset=UTF-8");
}

TEST_F(HttpRequestTest, EncryptedBodyOpensWithTheKeyAndPlainReplyPassesUnchanged) {
  Outcome out;
  std::string param = "{\"userId\":7,\"clientId\":\"c\",\"authorCode\":\"abc\"}";
  Send("/capture", param, true, out);
  ASSERT_TRUE(StepUntil(out));
  auto envelope = nlohmann::json::parse(Bodies().at(0));
  ASSERT_EQ(envelope.size(), 1u);
  std::string secret = envelope.at("secret").get<std::string>();
  EXPECT_EQ(Nivra::BodyCipher::DecryptFromBase64(secret, "Qm9zPi5sJk0mGl7u", "Qm9zPi5sJk0mGl7u").value_or(""), param);
  EXPECT_EQ(out.calls, 1);
  EXPECT_TRUE(out.success);
  EXPECT_EQ(out.text, "{\"code\":0,\"data\":\"plain reply\"}");
}

TEST_F(HttpRequestTest, PlainRequestSendsParamOrNoBodyAtAll) {
  Outcome a, b;
  Send("/capture", "{\"word\":\"tree\"}", false, a);
  ASSERT_TRUE(StepUntil(a));
  Send("/capture", "", false, b);
  ASSERT_TRUE(StepUntil(b));
  auto seen = Bodies();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "{\"word\":\"tree\"}");
  EXPECT_EQ(seen[1], "");
}

TEST_F(HttpRequestTest, ServerThatNeverAnswersGivesOneTimeout) {
  qmtest::LogRecorder log;
  Outcome out;
  auto r = Send("/never", "{}", true, out);
  // Stays just under the default 30 seconds; the next step brings the total to 30.5 and must end
  // the wait. The 40 seconds after that would expose a second callback.
  StepSeconds(29.5);
  EXPECT_EQ(out.calls, 0);
  StepSeconds(1.0);
  EXPECT_EQ(out.calls, 1);
  EXPECT_FALSE(out.success);
  EXPECT_EQ(out.text, "timeout");
  EXPECT_TRUE(log.Contains("WWW " + server.Url("/never") + " err: timeout"));
  StepSeconds(40.0);
  EXPECT_EQ(out.calls, 1);
}

// The transfer's own limit may end it in the same frame as the request's wait, or before it: the
// outcome is the request's one time-out, never the transport's text. Frames of no time hold the
// wait's clock still while the transfer's real second runs out.
TEST_F(HttpRequestTest, ATransferEndedByItsOwnLimitIsTheSameTimeout) {
  qmtest::LogRecorder log;
  Outcome out;
  Send("/never", "{}", true, out, 1);
  ASSERT_TRUE(qmtest::PollUntil([&] { return out.calls > 0; }, [this] { Step(1, 0.0); }));
  EXPECT_FALSE(out.success);
  EXPECT_EQ(out.text, "timeout");
  EXPECT_TRUE(log.Contains("WWW " + server.Url("/never") + " err: timeout"));
}

TEST_F(HttpRequestTest, TimeoutRunsOnTheMonotonicClockNotTheDeviceDate) {
  Outcome out;
  Send("/never", "{}", true, out);
  // One hour in milliseconds, far beyond the 30 second limit: a wait measured by the date would
  // end in the next two frames.
  clock().SetUtcMillis(clock().UtcUnixMillis() + 3600 * 1000);  // the player moves the device clock
  Step();
  Step();
  EXPECT_EQ(out.calls, 0);
  StepSeconds(31.0);
  EXPECT_EQ(out.calls, 1);
}

TEST_F(HttpRequestTest, Http500FailsWithTheErrorTextAndDropsTheBody) {
  qmtest::LogRecorder log;
  Outcome out;
  Send("/fail", "{}", true, out);
  ASSERT_TRUE(StepUntil(out));
  EXPECT_FALSE(out.success);
  EXPECT_EQ(out.text, "HTTP/1.1 500 Internal Server Error");
  EXPECT_EQ(out.text.find("internals"), std::string::npos);
  EXPECT_TRUE(log.Contains("WWW " + server.Url("/fail") + " err: HTTP/1.1 500 Internal Server Error 500"));
}

TEST_F(HttpRequestTest, ARedirectIsNotFollowedAndFailsTheRequest) {
  // Another server the redirect points to: it must never see the envelope.
  qmtest::LoopbackHttpServer elsewhere;
  std::atomic<int> reached{0};
  elsewhere.server().Post("/take", [&](const httplib::Request&, httplib::Response& res) {
    ++reached;
    res.set_content("{\"code\":0}", "application/json");
  });
  elsewhere.Start();
  {
    // The server is already running, and its handler reads this string on another thread.
    std::lock_guard lock(mutex);
    redirectTarget = elsewhere.Url("/take");
  }
  Outcome out;
  Send("/moved", "{\"authorCode\":\"secret\"}", true, out);
  ASSERT_TRUE(StepUntil(out));
  EXPECT_FALSE(out.success);
  EXPECT_EQ(out.text, "redirect refused");
  EXPECT_EQ(reached.load(), 0);
}

TEST_F(HttpRequestTest, NoBodyReachesTheLog) {
  qmtest::LogRecorder log;
  Outcome ok, failed, timedOut;
  Send("/capture", "{\"authorCode\":\"sekrit-code\"}", true, ok);
  Send("/fail", "{\"authorCode\":\"sekrit-code\"}", false, failed);
  ASSERT_TRUE(StepUntil(ok) && StepUntil(failed));
  // The first phrase marks the request bodies, one enciphered and one plain; the other two come
  // from the replies of /capture and /fail. Lines are searched whatever their level.
  for (const auto& [level, line] : log.Lines()) {
    EXPECT_EQ(line.find("sekrit"), std::string::npos) << line;
    EXPECT_EQ(line.find("plain reply"), std::string::npos) << line;
    EXPECT_EQ(line.find("internals"), std::string::npos) << line;
  }
}

TEST_F(HttpRequestTest, CipherFailureFailsTheRequestInsteadOfSendingAnEmptySecret) {
  qmtest::LogRecorder log;
  // Five characters are no AES key, so BodyCipher refuses and the request has nothing to send.
  HttpRequest::KEY = "short";
  Outcome out;
  Send("/capture", "{\"a\":1}", true, out);
  EXPECT_EQ(out.calls, 0) << "reported on a later frame, like every outcome";
  Step();
  EXPECT_EQ(out.calls, 1);
  EXPECT_FALSE(out.success);
  Step(10);
  EXPECT_TRUE(Bodies().empty());
  EXPECT_GE(log.Count(engine::LogLevel::Error), 1);
}

TEST_F(HttpRequestTest, RequestWithoutCallbackStillGoesOutAndLogsItsFailure) {
  qmtest::LogRecorder log;
  auto r = HttpRequest::Create(server.Url("/fail"), "{}", true, nullptr, HttpRequest::Method::POST, 30);
  owner->StartCoroutine(r->DoRequest());
  // Without a callback, the log is the test's sign that the request has ended.
  ASSERT_TRUE(qmtest::PollUntil([&] { return log.Contains("err: HTTP/1.1 500"); }, [this] { Step(); }));
}

TEST_F(HttpRequestTest, RequestOwnerGoneMeansNoCallback) {
  Outcome out;
  Send("/capture", "{}", true, out);
  // The coroutine goes with its component, yet the body still arrives at the server; waiting for
  // that shows that the missing callback is not just a request that never left.
  engine::DestroyImmediate(owner->gameObject());
  ASSERT_TRUE(qmtest::StepUntilAnswered([this] { return Bodies().size(); }, 1, [this] { Step(); }));
  EXPECT_EQ(out.calls, 0);
}

TEST_F(HttpRequestTest, AddHeaderTakesEachNameOnce) {
  auto r = HttpRequest::Create("https://example.invalid/", "", false, nullptr, HttpRequest::Method::POST, 30);
  EXPECT_TRUE(r->AddHeader("authorization", "bearer a"));
  EXPECT_FALSE(r->AddHeader("authorization", "bearer b"));
  ASSERT_EQ(r->headers.size(), 1u);
  EXPECT_EQ(r->headers[0].second, "bearer a");
}

TEST(HttpRequestUrl, PlainHttpOnlyToThisMachine) {
  struct Case {
    const char* url;
    bool trusted;
  } cases[] = {
      {"https://game.example.com/api/x", true},
      {"HTTPS://game.example.com/", true},
      {"http://127.0.0.1:8787/api/x", true},
      {"http://localhost/api", true},
      {"http://[::1]:80/x", true},
      {"http://game.example.com/api", false},
      {"http://127.0.0.1.evil.example/", false},
      {"http://localhost@evil.example/", false},
      {"ftp://127.0.0.1/", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(Nivra::IsTrustedServerUrl(c.url), c.trusted) << c.url;
}

TEST_F(HttpRequestTest, PlainHttpToAnotherHostIsRefused) {
  Outcome out;
  auto r = HttpRequest::Create(
      "http://game.example.com/api/x", "{}", true,
      [&out](bool ok, const std::string& text, const std::shared_ptr<HttpRequest>&) {
        ++out.calls;
        out.success = ok;
      },
      HttpRequest::Method::POST, 30);
  owner->StartCoroutine(r->DoRequest());
  Step(2);
  EXPECT_EQ(out.calls, 1);
  EXPECT_FALSE(out.success);
  EXPECT_EQ(engine::WebClient::Get().InFlight(), 0u);
}

}  // namespace
