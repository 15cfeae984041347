/*
 * Runs the shared WebClient mostly against live servers on the loopback interface and checks how a
 * request ends: its result, status code, error text, body and number of callbacks. A test adds its
 * routes, starts the server, builds a request with MakeRequest and passes it to Send. The server
 * answers on threads of its own, while completions run on the test thread inside Poll, driven by
 * Wait or by a stepped scene frame. Since the client outlives the single test, the fixtures abort
 * whatever is still in flight when they go.
 */
#include "engine/web/web_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

#include "engine/storage.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "support/loopback_http_server.h"
#include "support/scene_fixture.h"
#include "support/temp_dir.h"

namespace {

using engine::WebClient;
using engine::WebMethod;
using engine::WebRequest;
using engine::WebResult;

// The default timeout of 10 seconds equals the default limit of Wait, so a test that expects a
// timeout passes 1 to let the request give up long before the waiting does.
std::shared_ptr<WebRequest> MakeRequest(std::string url, WebMethod method = WebMethod::GET, int timeout = 10) {
  auto r = std::make_shared<WebRequest>();
  r->url = std::move(url);
  r->method = method;
  r->timeoutSeconds = timeout;
  return r;
}

// Polls on the calling thread, so callbacks run inside this call and may touch test locals without
// a lock. A false return means that time ran out with the request unfinished, so callers assert on
// it before they read the result.
bool Wait(const std::shared_ptr<WebRequest>& r, double seconds = 10.0) {
  return qmtest::PollUntil([&] { return r->isDone(); }, [] { WebClient::Get().Poll(); }, seconds);
}

class WebClientTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // Callbacks capture locals of the test body by reference, and those are gone by now. A request
    // left in flight could be delivered by the next test's Poll and write through dangling
    // references.
    WebClient::Get().AbortAll();
    server.Stop();
  }
  qmtest::LoopbackHttpServer server;
};

TEST_F(WebClientTest, PostSendsBodyAndHeadersInOrderAndReadsReply) {
  // The handler runs on a server thread and the checks on the test thread, so both hold this lock
  // while they touch the seen values.
  std::mutex m;
  std::string seenBody, seenType, first, second, seenMethod;
  server.server().Post("/echo", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard lock(m);
    seenBody = req.body;
    seenMethod = req.method;
    seenType = req.get_header_value("Content-Type");
    // The index selects the nth header of that name. Reading 0 and 1 shows that the repeated
    // header was sent twice and in the order of the AddHeader calls.
    first = req.get_header_value("X-Order", 0);
    second = req.get_header_value("X-Order", 1);
    res.set_content("{\"code\":0}", "application/json");
  });
  server.Start();

  auto r = MakeRequest(server.Url("/echo"), WebMethod::POST);
  r->body = "{\"a\":1}";
  r->AddHeader("Content-Type", "application/json; charset=UTF-8");
  r->AddHeader("X-Order", "first");
  r->AddHeader("X-Order", "second");
  int calls = 0;
  WebClient::Get().Send(r, [&](WebRequest& done) {
    ++calls;
    // The callback receives the very object given to Send, not a copy, so both views of the result
    // agree.
    EXPECT_EQ(&done, r.get());
  });
  EXPECT_EQ(calls, 0) << "a completion never runs inside Send";
  ASSERT_TRUE(Wait(r));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(r->result(), WebResult::Success);
  EXPECT_EQ(r->responseCode(), 200);
  EXPECT_EQ(r->text(), "{\"code\":0}");
  EXPECT_TRUE(r->error().empty());
  std::lock_guard lock(m);
  EXPECT_EQ(seenMethod, "POST");
  EXPECT_EQ(seenBody, "{\"a\":1}");
  EXPECT_EQ(seenType, "application/json; charset=UTF-8");
  EXPECT_EQ(first, "first");
  EXPECT_EQ(second, "second");
}

TEST_F(WebClientTest, Http500IsAProtocolErrorWithTheStatusLine) {
  server.server().Post("/fail", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    // The body differs from the expected error text, which proves that error() is taken from the
    // status line and not from what the server wrote.
    res.set_content("secret server detail", "text/plain");
  });
  server.Start();
  auto r = MakeRequest(server.Url("/fail"), WebMethod::POST);
  int calls = 0;
  WebClient::Get().Send(r, [&](WebRequest&) { ++calls; });
  ASSERT_TRUE(Wait(r));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(r->result(), WebResult::ProtocolError);
  EXPECT_EQ(r->responseCode(), 500);
  EXPECT_EQ(r->error(), "HTTP/1.1 500 Internal Server Error");
}

TEST_F(WebClientTest, AReplyPastItsByteCapIsADataErrorWithOrWithoutALength) {
  // With 10000 bytes both sides of the limit are tried: 10000 is over the cap of 4096 and fails,
  // while a cap of exactly 10000 is still met and succeeds.
  const std::string big(10000, 'x');
  server.server().Get("/sized",
                      [&](const httplib::Request&, httplib::Response& res) { res.set_content(big, "text/plain"); });
  server.server().Get("/chunked", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/plain", [&](std::size_t, httplib::DataSink& sink) {
      // Ten pieces of 1000 bytes make the same 10000, but a chunked reply announces no length. The
      // overrun can only be noticed as data arrives, here with the fifth piece, when 5000 bytes
      // exceed 4096.
      for (int i = 0; i < 10; ++i) sink.write(big.data(), 1000);
      sink.done();
      return true;
    });
  });
  server.Start();
  for (const char* path : {"/sized", "/chunked"}) {
    auto capped = MakeRequest(server.Url(path));
    capped->maxBytes = 4096;
    // A null callback is accepted; the outcome is then read from the request itself.
    WebClient::Get().Send(capped, nullptr);
    ASSERT_TRUE(Wait(capped)) << path;
    EXPECT_EQ(capped->result(), WebResult::DataError) << path;
    EXPECT_EQ(capped->error(), "reply larger than 4096 bytes") << path;
    EXPECT_TRUE(capped->bytes().empty()) << path;

    auto roomy = MakeRequest(server.Url(path));
    roomy->maxBytes = big.size();
    WebClient::Get().Send(roomy, nullptr);
    ASSERT_TRUE(Wait(roomy)) << path;
    EXPECT_EQ(roomy->result(), WebResult::Success) << path;
    EXPECT_EQ(roomy->bytes().size(), big.size()) << path;
  }
}

// A server that takes the request and never answers: only the request's own timeout can end it, and
// not before it is up.
TEST_F(WebClientTest, SlowServerHitsTheTransferTimeout) {
  server.server().Get("/slow", server.NeverAnswer());
  server.Start();
  auto r = MakeRequest(server.Url("/slow"), WebMethod::GET, 1);
  // The steady clock does not follow changes of the wall clock, and it is read before Send so that
  // the whole life of the request is measured.
  auto start = std::chrono::steady_clock::now();
  // The comma expression sends first and waits second. Its extra parentheses keep the macro from
  // taking the comma as a separator between arguments.
  ASSERT_TRUE((WebClient::Get().Send(r), Wait(r)));
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(r->result(), WebResult::ConnectionError);
  EXPECT_NE(r->error().find("timed out"), std::string::npos) << r->error();
  EXPECT_GE(took, 1.0);
}

TEST_F(WebClientTest, ServerThatNeverAnswersEndsOnceAtTheTimeout) {
  // A socket that accepts connections (the kernel's backlog) but is never read from.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  // The port stays zero, so bind picks a free one and getsockname then reports which one it was.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  // Listening is enough for the kernel to complete the TCP handshake. The client therefore
  // connects normally and is left waiting for a reply, which is a different case from a refused
  // connection.
  ASSERT_EQ(::listen(fd, 8), 0);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  auto r = MakeRequest("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/x", WebMethod::POST, 1);
  r->body = "{}";
  int calls = 0;
  WebClient::Get().Send(r, [&](WebRequest&) { ++calls; });
  // The limit of 5 seconds is well above the request's own 1 second, so success here means that
  // the request ended itself.
  ASSERT_TRUE(Wait(r, 5.0));
  // Keep polling a little: nothing may arrive a second time.
  qmtest::PollUntil([] { return false; }, [] { WebClient::Get().Poll(); }, 0.2);
  ::close(fd);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(r->result(), WebResult::ConnectionError);
  // No status line was received, so there is no code to report and the value is 0.
  EXPECT_EQ(r->responseCode(), 0);
  EXPECT_EQ(WebClient::Get().InFlight(), 0u);
}

TEST_F(WebClientTest, RefusedConnectionIsAConnectionError) {
  // Starting and stopping the server yields a port that was just in use and has no listener any
  // more, so the connection attempt is turned down instead of hanging.
  server.Start();
  std::string url = server.Url("/gone");
  server.Stop();
  auto r = MakeRequest(url);
  WebClient::Get().Send(r);
  ASSERT_TRUE(Wait(r));
  EXPECT_EQ(r->result(), WebResult::ConnectionError);
  EXPECT_FALSE(r->error().empty());
}

// Serves as an owner that can be destroyed while its request is under way; the counter records the
// callbacks that reached it.
struct Requester : engine::Component {
  int replies = 0;
};

// Runs the client through the engine's frame loop instead of calling Poll directly, so the order
// of frames and completions is part of what is tested.
class WebClientSceneTest : public qmtest::SceneTest {
 protected:
  // A destructor body runs before members and base classes are destroyed, so the requests are
  // aborted while the server and the scene still exist.
  ~WebClientSceneTest() override { WebClient::Get().AbortAll(); }
  // Steps frames (the frame start polls the client) until done or real time runs out.
  bool StepUntil(const std::function<bool()>& done) {
    return qmtest::PollUntil(done, [this] { Step(); });
  }
  qmtest::LoopbackHttpServer server;
};

TEST_F(WebClientSceneTest, WebReplyArrivingAfterItsRequesterIsGone) {
  server.server().Get("/hello",
                      [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
  server.Start();
  auto* stays = engine::GameObject::Create("Stays")->AddComponent<Requester>();
  auto* leaves = engine::GameObject::Create("Leaves")->AddComponent<Requester>();
  auto kept = MakeRequest(server.Url("/hello"));
  auto dropped = MakeRequest(server.Url("/hello"));
  // The callbacks capture raw pointers and may run only while their component lives. The Ref
  // passed beside the callback names that owner, so a reply for a destroyed one can be dropped.
  WebClient::Get().Send(kept, engine::Ref<Requester>(stays), [stays](WebRequest&) { ++stays->replies; });
  WebClient::Get().Send(dropped, engine::Ref<Requester>(leaves), [leaves](WebRequest&) { ++leaves->replies; });
  engine::DestroyImmediate(leaves->gameObject());  // the screen that asked closes before its reply lands
  ASSERT_TRUE(StepUntil([&] { return kept->isDone() && dropped->isDone(); }));
  // One more frame would expose a second delivery, which would raise the count above 1.
  Step();
  // The counter of the destroyed component can no longer be read, so only the surviving one is
  // checked. It also shows that dropping one callback leaves the other alone.
  EXPECT_EQ(stays->replies, 1);
  EXPECT_EQ(dropped->result(), WebResult::Success) << "the exchange itself still completes";
  EXPECT_EQ(WebClient::Get().InFlight(), 0u);
}

TEST_F(WebClientSceneTest, CompletionsArriveAtTheStartOfAFrame) {
  server.server().Get("/hello",
                      [](const httplib::Request&, httplib::Response& res) { res.set_content("hi", "text/plain"); });
  server.Start();
  auto* requester = engine::GameObject::Create("Asker")->AddComponent<Requester>();
  auto r = MakeRequest(server.Url("/hello"));
  // The value -1 stands for no reply so far; the loop below steps frames until the callback
  // replaces it with a frame number.
  int frameSeen = -1;
  WebClient::Get().Send(r, engine::Ref<Requester>(requester),
                        [&](WebRequest&) { frameSeen = engine::Time::frameCount(); });
  ASSERT_TRUE(StepUntil([&] { return frameSeen >= 0; }));
  EXPECT_TRUE(r->isDone());
  EXPECT_GT(frameSeen, 0);
}

// An aborted request is never called back: neither one aborted while its server still holds it, once
// the reply is written after all, nor one that finished in the same Poll as the request whose callback
// aborts it, before its own turn to be delivered.
TEST_F(WebClientTest, AbortedRequestNeverCallsBack) {
  server.server().Get("/held", server.NeverAnswer());
  server.Start();
  auto slow = MakeRequest(server.Url("/held"));
  int slowCalls = 0;
  WebClient::Get().Send(slow, [&](WebRequest&) { ++slowCalls; });
  // Of a and b, whichever is delivered first aborts the other.
  auto a = MakeRequest(server.Url("/held"));
  auto b = MakeRequest(server.Url("/held"));
  int calls = 0;
  bool otherWasDone = false;
  // Builds the callback for one request out of the other one. The pointer is captured by value
  // because the parameter ends with this call, while the counters are shared by reference.
  const auto abortOther = [&](std::shared_ptr<WebRequest> other) {
    return [&, other](WebRequest&) {
      // The first callback sees 0 and goes on. A second one would return here but leave the count
      // at 2, which the final check for 1 would catch.
      if (calls++ > 0) return;
      // Read before the abort, to show that the other request had already finished and was only
      // waiting for its turn to be delivered.
      otherWasDone = other->isDone();
      WebClient::Get().Abort(other);
    };
  };
  // Both requests have to exist before the first Send, since the callback of one refers to the
  // other.
  WebClient::Get().Send(a, abortOther(b));
  WebClient::Get().Send(b, abortOther(a));
  const auto poll = [] { WebClient::Get().Poll(); };
  // Three held requests mean that slow, a and b have all reached the server, so one release
  // answers them together.
  ASSERT_TRUE(qmtest::PollUntil([&] { return server.Held() == 3; }, poll));
  WebClient::Get().Abort(slow);
  EXPECT_EQ(slow->result(), WebResult::Aborted);
  // Every reply is on its way before the client looks again, so a and b end in one Poll.
  server.Release();
  // The empty pump leaves the client unpolled while the replies go out, so they pile up unread.
  // The count of 3 includes the reply to the aborted request.
  ASSERT_TRUE(qmtest::PollUntil([&] { return server.Answered() == 3; }, [] {}));
  ASSERT_TRUE(qmtest::PollUntil([&] { return calls > 0 && WebClient::Get().InFlight() == 0; }, poll));
  // Gives a callback that was queued in spite of the abort one more chance to appear in the
  // counts.
  poll();
  EXPECT_EQ(slowCalls, 0);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(otherWasDone) << "the second request was still in flight when the first one's callback ran";
}

TEST_F(WebClientTest, CallbackMaySendTheNextRequest) {
  server.server().Get("/n", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.get_param_value("i"), "text/plain");
  });
  server.Start();
  std::vector<std::string> got;
  // A std::function lets the lambda call itself by name. It is captured by reference and must
  // outlive the last callback, which the wait below ensures.
  std::function<void(int)> sendNext = [&](int i) {
    auto r = MakeRequest(server.Url("/n?i=" + std::to_string(i)));
    // The number is captured by value because this call has returned when the reply arrives. The
    // local pointer is gone by then too, so the client's own reference keeps the request alive.
    WebClient::Get().Send(r, [&, i](WebRequest& done) {
      got.push_back(done.text());
      // Replies 1 and 2 call Send from inside Poll, so the client must accept new requests while
      // it is delivering; reply 3 ends the chain.
      if (i < 3) sendNext(i + 1);
    });
  };
  sendNext(1);
  ASSERT_TRUE(qmtest::PollUntil([&] { return got.size() == 3; }, [] { WebClient::Get().Poll(); }));
  EXPECT_EQ(got, (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(WebClientTest, ReplyTextIsDecodedByItsCharset) {
  server.server().Get("/latin1", [](const httplib::Request&, httplib::Response& res) {
    // In ISO-8859-1 the single byte E9 is é, which UTF-8 writes as C3 A9. Hence text() grows to
    // five bytes while bytes() keeps the four that arrived.
    res.set_content(std::string("caf\xe9", 4), "text/plain; charset=ISO-8859-1");
  });
  server.server().Get("/utf16", [](const httplib::Request&, httplib::Response& res) {
    // UTF-16LE takes two bytes per letter, so "hi" is four bytes with zeros among them, and the
    // explicit length keeps the string from ending at the first zero. The quotes around the
    // charset name have to be stripped.
    res.set_content(std::string("h\0i\0", 4), "text/plain; charset=\"UTF-16LE\"");
  });
  server.server().Get("/plain", [](const httplib::Request&, httplib::Response& res) {
    // Without a charset the bytes are taken as UTF-8 and come through unchanged.
    res.set_content("caf\xc3\xa9", "application/json");
  });
  server.Start();
  auto latin = MakeRequest(server.Url("/latin1"));
  auto utf16 = MakeRequest(server.Url("/utf16"));
  auto plain = MakeRequest(server.Url("/plain"));
  for (auto& r : {latin, utf16, plain}) WebClient::Get().Send(r);
  // Poll serves the whole client, so waiting for one request may finish the others as well and the
  // order of these waits does not matter.
  ASSERT_TRUE(Wait(latin) && Wait(utf16) && Wait(plain));
  EXPECT_EQ(latin->text(), "caf\xc3\xa9");
  EXPECT_EQ(latin->bytes(), std::string("caf\xe9", 4));
  EXPECT_EQ(utf16->text(), "hi");
  EXPECT_EQ(plain->text(), "caf\xc3\xa9");
}

// The parameter name is matched without regard to case, and the value is lower-cased with blanks
// and quotes removed: "Charset = Windows-1252 " gives "windows-1252". A missing parameter gives an
// empty string.
TEST(WebCharset, ContentTypeParameter) {
  struct Case {
    const char* contentType;
    const char* charset;
  } cases[] = {
      {"text/plain; charset=ISO-8859-1", "iso-8859-1"},
      {"application/json;charset=\"utf-8\"", "utf-8"},
      {"text/html; q=1; Charset = Windows-1252 ", "windows-1252"},
      {"application/json", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::CharsetOfContentType(c.contentType), c.charset) << c.contentType;
  // Preset to true so that the later false must have been written by the call. The text itself
  // comes back undecoded instead of being lost.
  bool ok = true;
  EXPECT_EQ(engine::DecodeToUtf8("abc", "no-such-charset", &ok), "abc");
  EXPECT_FALSE(ok);
}

TEST_F(WebClientTest, DownloadReplacesTheFileOnlyOnSuccess) {
  server.server().Get("/file", [](const httplib::Request&, httplib::Response& res) {
    // The data holds a zero byte, so its length of 9 is given explicitly; otherwise the string
    // would stop after four bytes.
    res.set_content(std::string("\x89PNG\0data", 9), "image/png");
  });
  server.server().Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  server.Start();
  qmtest::TempDir dir;
  auto good = MakeRequest(server.Url("/file"));
  good->downloadPath = dir.Path() / "a.png";
  auto bad = MakeRequest(server.Url("/missing"));
  bad->downloadPath = dir.Path() / "b.png";
  // The file exists before the request is sent, so a 404 that touched the target would be visible
  // as lost or changed content.
  ASSERT_TRUE(engine::AtomicWriteFile(bad->downloadPath, "old"));
  WebClient::Get().Send(good);
  WebClient::Get().Send(bad);
  ASSERT_TRUE(Wait(good) && Wait(bad));
  EXPECT_EQ(good->result(), WebResult::Success);
  EXPECT_EQ(engine::ReadFile(good->downloadPath).value_or(""), std::string("\x89PNG\0data", 9));
  EXPECT_EQ(bad->result(), WebResult::ProtocolError);
  EXPECT_EQ(engine::ReadFile(bad->downloadPath).value_or(""), "old");
}

TEST_F(WebClientTest, HeaderWithLineBreakIsRefusedBeforeSending) {
  std::atomic<int> hits{0};
  server.server().Get("/h", [&](const httplib::Request&, httplib::Response& res) { ++hits; });
  server.Start();
  auto r = MakeRequest(server.Url("/h"));
  // Written out as it is, the line break would end the X-Name line and turn the rest into a header
  // of its own.
  r->AddHeader("X-Name", "value\r\nX-Injected: 1");
  int calls = 0;
  WebClient::Get().Send(r, [&](WebRequest&) { ++calls; });
  // Even a request that is refused up front does not finish inside Send; a later Poll delivers the
  // failure, so callers see the same order of events as for other outcomes.
  EXPECT_FALSE(r->isDone());
  ASSERT_TRUE(Wait(r));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(r->result(), WebResult::ConnectionError);
  EXPECT_EQ(hits.load(), 0);
}

// A throwaway self-signed certificate for an HTTPS loopback server.
bool WriteSelfSignedCertificate(const std::filesystem::path& certPath, const std::filesystem::path& keyPath) {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  if (!key) return false;
  X509* cert = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  // Both times are offsets in seconds from now, so the certificate is valid for one hour.
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  // This pointer belongs to the certificate: the entry added through it changes the certificate
  // directly, and it is not freed separately.
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer and subject are the same name and the key signs itself, so no authority known to the
  // client vouches for the certificate.
  X509_set_issuer_name(cert, name);
  // The signature covers the fields set above, so signing has to come last.
  X509_sign(cert, key, EVP_sha256());
  bool ok = false;
  if (FILE* f = std::fopen(certPath.c_str(), "wb")) {
    ok = PEM_write_X509(f, cert) == 1;
    std::fclose(f);
  }
  if (FILE* f = std::fopen(keyPath.c_str(), "wb")) {
    ok = ok && PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(f);
  }
  X509_free(cert);
  EVP_PKEY_free(key);
  return ok;
}

TEST(WebClientTls, UntrustedCertificateIsRefused) {
  qmtest::TempDir dir;
  auto cert = dir.Path() / "cert.pem";
  auto key = dir.Path() / "key.pem";
  ASSERT_TRUE(WriteSelfSignedCertificate(cert, key));
  httplib::SSLServer tls(cert.c_str(), key.c_str());
  ASSERT_TRUE(tls.is_valid());
  std::atomic<int> hits{0};
  tls.Get("/", [&](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.set_content("x", "text/plain");
  });
  // Binding first makes the port known before the thread starts. The listening call blocks until
  // stop, which is why it needs a thread.
  int port = tls.bind_to_any_port("127.0.0.1");
  std::thread t([&] { tls.listen_after_bind(); });
  while (!tls.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  auto r = MakeRequest("https://127.0.0.1:" + std::to_string(port) + "/");
  WebClient::Get().Send(r);
  // The outcome is stored and asserted only after the join. A failed assertion returns from the
  // test at once, and destroying a thread that is still joinable terminates the process.
  bool done = Wait(r);
  tls.stop();
  t.join();
  ASSERT_TRUE(done);
  EXPECT_EQ(r->result(), WebResult::ConnectionError);
  // No hit means that the connection was given up during the handshake, before the request was
  // sent.
  EXPECT_EQ(hits.load(), 0);
}

TEST(WebClientProtocols, OnlyHttpAndHttpsAreSpoken) {
  qmtest::TempDir dir;
  // The file exists and can be read, so a failure comes from the scheme of the URL and not from a
  // missing file.
  ASSERT_TRUE(engine::AtomicWriteFile(dir.Path() / "local.txt", "private"));
  auto r = MakeRequest("file://" + (dir.Path() / "local.txt").string());
  WebClient::Get().Send(r);
  ASSERT_TRUE(Wait(r));
  EXPECT_EQ(r->result(), WebResult::ConnectionError);
  EXPECT_TRUE(r->text().empty());
}

}  // namespace

TEST_F(WebClientSceneTest, EngineResetAbortsWhatIsInFlight) {
  server.server().Get("/slow", [](const httplib::Request&, httplib::Response& res) {
    // The delay keeps the reply outstanding while one frame is stepped and the engine is reset.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    res.set_content("late", "text/plain");
  });
  server.Start();
  auto r = MakeRequest(server.Url("/slow"));
  int calls = 0;
  WebClient::Get().Send(r, [&calls](WebRequest&) { ++calls; });
  Step();
  engine::Engine::Get().Reset();
  EXPECT_EQ(WebClient::Get().InFlight(), 0u);
  EXPECT_EQ(r->result(), WebResult::Aborted);
  // A request after the reset is polled again.
  auto next = MakeRequest(server.Url("/slow"));
  WebClient::Get().Send(next, [&calls](WebRequest&) { ++calls; });
  ASSERT_TRUE(StepUntil([&] { return next->isDone(); }));
  // Both callbacks share this counter: the aborted request adds 0 and the later one adds 1.
  EXPECT_EQ(calls, 1);
}
