#include "server/http_front.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "framework/body_cipher.h"
#include "server_fixture.h"
#include "support/loopback_http_server.h"

namespace {

using nlohmann::json;
using qmtest::RawConnection;
using qmtest::ServerFixture;
using qmtest::StatusOf;

std::string TimeRequest(const ServerFixture& fx, const std::string& extraHeaders = "") {
  std::string body = json{{"secret", ""}}.dump();
  return "POST " + fx.Path("get_current_time") + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extraHeaders +
         "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

class HttpFrontTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fx.ok); }
  // The status the server answers raw bytes with before it closes the connection.
  int StatusAfter(const std::string& bytes) {
    RawConnection c(fx.server->port());
    c.Send(bytes);
    return StatusOf(c.ReadUntilClosed());
  }
  qmtest::ThreadSafeLogRecorder log;
  ServerFixture fx;
};

// The per-address limits count an IPv6 peer by its /64, which one subscriber holds whole.
TEST(HttpFront, PeerAddressKeyCountsIpv6ByItsSlash64) {
  const std::pair<const char*, const char*> cases[] = {
      {"203.0.113.7", "203.0.113.7"},
      {"::ffff:203.0.113.7", "203.0.113.7"},
      {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
      {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
      {"2001:0DB8:0001:0002:0:0:0:9", "2001:db8:1:2::/64"},
      {"fe80::1", "fe80::/64"},
      {"not an address", "not an address"},
  };
  for (const auto& [address, key] : cases) EXPECT_EQ(qmserver::PeerAddressKey(address), key) << address;
}

// Two workers and a short deadline, so that a handful of peers would be enough to take every worker.
void FewWorkers(qmserver::ServerOptions& o) {
  o.threads = 2;
  o.requestDeadlineMs = 400;
  o.keepAliveIdleMs = 20000;
}

TEST(HttpFront, SlowAndIdlePeersHoldNoWorker) {
  qmtest::ThreadSafeLogRecorder log;
  ServerFixture fx(ServerFixture::kKey, FewWorkers);
  ASSERT_TRUE(fx.ok);
  const std::string request = TimeRequest(fx);
  // Peers that trickle a request, peers that stop in the middle of a body, and kept-alive peers that
  // went quiet after a reply: many more of them than workers.
  std::vector<std::unique_ptr<RawConnection>> slow, idle;
  for (int i = 0; i < 6; ++i) {
    slow.push_back(std::make_unique<RawConnection>(fx.server->port()));
    ASSERT_TRUE(slow.back()->Send(i % 2 ? request.substr(0, 10) : request.substr(0, request.size() - 3)));
    idle.push_back(std::make_unique<RawConnection>(fx.server->port()));
    ASSERT_TRUE(idle.back()->Send(request));
    EXPECT_EQ(StatusOf(idle.back()->ReadReply()), 200);
  }
  // A well-formed request beside them is answered while they still hold their connections.
  for (int round = 0; round < 3; ++round) {
    for (std::size_t i = 1; i < slow.size(); i += 2) slow[i]->Send(request.substr(10 + round, 1));
    fx.Post("get_current_time", nullptr);
    EXPECT_EQ(fx.lastStatus, 200) << round;
  }
  // The slow ones are cut off when their request is not whole within the deadline; a kept-alive
  // connection is still good for its next request.
  for (auto& s : slow) EXPECT_EQ(StatusOf(s->ReadUntilClosed()), 408);
  // A HEAD's 408 is its head alone.
  RawConnection head(fx.server->port());
  ASSERT_TRUE(head.Send("HEAD " + fx.Path("get_current_time") + " HTTP/1.1\r\nHost: x\r\n"));
  const std::string refused = head.ReadUntilClosed();
  EXPECT_EQ(StatusOf(refused), 408);
  EXPECT_EQ(refused.find("\r\n\r\n") + 4, refused.size()) << refused;
  ASSERT_TRUE(idle[0]->Send(request));
  EXPECT_EQ(StatusOf(idle[0]->ReadReply()), 200);
}

// A request's deadline moves with what it sends lately (the rule itself is PeerLimits'): most of a
// body at once, then a byte now and then, is refused soon after the burst, though on its average
// since its first byte it would have an hour.
TEST(HttpFront, ASenderThatFallsBehindAfterABurstIsRefused) {
  qmtest::ThreadSafeLogRecorder log;
  ServerFixture fx(ServerFixture::kKey, [](qmserver::ServerOptions& o) {
    o.requestDeadlineMs = 300;
    o.minRequestBytesPerSecond = 1000;
  });
  ASSERT_TRUE(fx.ok);
  const std::string body(512 * 1024, 'b');
  RawConnection c(fx.server->port());
  ASSERT_TRUE(c.Send("POST " + fx.Path("get_current_time") + " HTTP/1.1\r\nHost: x\r\nContent-Length: " +
                     std::to_string(body.size() + 1000) + "\r\n\r\n" + body));
  std::string reply;
  for (int i = 0; i < 100 && reply.find("\r\n\r\n") == std::string::npos; ++i) {
    if (!c.Send("b")) break;
    reply += c.ReadReply(std::chrono::milliseconds(100));
  }
  if (reply.empty()) reply = c.ReadReply();
  EXPECT_EQ(StatusOf(reply), 408) << reply;
}

// A front of its own on a free port, answering every request with `reply`, telling `refusals` of
// each refusal and drop.
class BareFront {
 public:
  // `clock`: the front's time, when not the steady clock's.
  BareFront(qmserver::FrontLimits limits, std::function<qmserver::FrontReply()> reply,
            std::function<qmserver::HttpFront::Clock::time_point()> clock = nullptr) {
    front_ = std::make_unique<qmserver::HttpFront>(
        limits, [reply = std::move(reply)](const qmserver::FrontRequest&) { return reply(); },
        [this](int, const std::string&, const char* reason) {
          std::lock_guard lock(mutex_);
          reasons_.emplace_back(reason);
        },
        "{}");
    if (clock) front_->UseClock(std::move(clock));
    port_ = front_->Bind("127.0.0.1", 0, nullptr);
    if (port_ > 0) thread_ = std::thread([this] { front_->Run(); });
  }
  ~BareFront() {
    front_->Stop();
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }
  int CountContaining(std::string_view fragment) {
    std::lock_guard lock(mutex_);
    return static_cast<int>(std::count_if(reasons_.begin(), reasons_.end(), [&](const std::string& r) {
      return r.find(fragment) != std::string::npos;
    }));
  }

 private:
  std::unique_ptr<qmserver::HttpFront> front_;
  int port_ = -1;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> reasons_;
};

// A responder whose first call is held until Release: a worker taken up for as long as a test needs.
class HeldFirstCall {
 public:
  std::function<qmserver::FrontReply()> Responder() {
    return [this] {
      std::unique_lock lock(mutex_);
      if (calls_++ == 0) {
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [&] { return released_; });
      }
      qmserver::FrontReply reply;
      reply.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
      return reply;
    };
  }
  bool AwaitHeld() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(120), [&] { return held_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  // Releases it as it goes: made after the front, it goes before the front stops, which waits for
  // the held call.
  struct Releaser {
    HeldFirstCall* hold;
    ~Releaser() { hold->Release(); }
  };

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool released_ = false;
  int calls_ = 0;
};

// A front whose first call is held (HeldFirstCall), let go of before the front stops.
struct HeldFront {
  explicit HeldFront(const qmserver::FrontLimits& limits,
                     std::function<qmserver::HttpFront::Clock::time_point()> clock = nullptr)
      : front(limits, hold.Responder(), std::move(clock)) {}
  explicit HeldFront(int workers) : HeldFront(WithWorkers(workers)) {}
  static qmserver::FrontLimits WithWorkers(int workers) {
    qmserver::FrontLimits limits;
    limits.workers = workers;
    return limits;
  }
  HeldFirstCall hold;
  BareFront front;
  HeldFirstCall::Releaser releasedAtLast{&hold};
};

// A reply waiting for its reader holds its buffer as allocated, not only the bytes it has left to
// send: replies built with room to spare fill the bound on what waits though their bytes alone
// would not.
TEST(HttpFront, WaitingRepliesCountAsAllocated) {
  qmserver::FrontLimits limits;
  limits.maxPendingBytes = 1 << 20;
  limits.socketSendBuffer = 16 * 1024;
  limits.workers = 2;
  constexpr std::size_t kBody = 200 * 1024;
  BareFront front(limits, [] {
    qmserver::FrontReply reply;
    reply.bytes.reserve(1 << 20);
    reply.bytes.append("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kBody) + "\r\n\r\n");
    reply.bytes.append(kBody, 'r');
    return reply;
  });
  ASSERT_GT(front.port(), 0);
  // Four readers that take nothing: some 800 KB of bytes in all, 4 MB as allocated.
  std::vector<std::unique_ptr<RawConnection>> readers;
  for (int i = 0; i < 4; ++i) {
    readers.push_back(std::make_unique<RawConnection>(front.port(), nullptr, 4096));
    ASSERT_TRUE(readers.back()->Send("GET / HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(readers.back()->Answered()) << i;
  }
  EXPECT_TRUE(qmtest::PollUntil([&] { return front.CountContaining("slowest reader dropped") > 0; }, [] {}));
  // The bound holds one of these replies as allocated; which of the readers has taken nothing for
  // longest is the kernel's call.
  EXPECT_TRUE(qmtest::PollUntil([&] { return qmtest::ResetCount(readers) >= 3; }, [] {}, 120.0))
      << qmtest::ResetCount(readers) << " of 4 reset";
}

// A request that came in time is not late for the server's own delay in reading it: the one worker
// is held answering another request while a deadline goes by, a sender's with the rest of its
// request waiting in the kernel, or an idle connection's with its next request waiting there, and
// each is answered, not refused or reset. The front's time is the test's, so that the rest is sent
// before the deadline however slow the machine is to get there.
TEST(HttpFront, ARequestWaitingToBeReadIsNotLateForIt) {
  struct Case {
    const char* what;
    std::size_t sentBefore;  // of the request, before the worker is held
  };
  for (const Case& k : {Case{"a sender's rest", 10}, Case{"an idle connection's request", 0}}) {
    SCOPED_TRACE(k.what);
    qmserver::FrontLimits limits;
    limits.workers = 1;
    limits.requestDeadlineMs = 300;
    limits.keepAliveIdleMs = 300;
    const auto start = qmserver::HttpFront::Clock::now();
    std::atomic<int> elapsedMs{0};
    HeldFront held(limits, [&] { return start + std::chrono::milliseconds(elapsedMs.load()); });
    HeldFirstCall& hold = held.hold;
    BareFront& front = held.front;
    ASSERT_GT(front.port(), 0);
    const std::string request = "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}";
    RawConnection waiting(front.port());
    ASSERT_TRUE(k.sentBefore == 0 || waiting.Send(request.substr(0, k.sentBefore)));
    ASSERT_TRUE(qmtest::ReadByServer(front.port(), waiting));
    RawConnection other(front.port());
    ASSERT_TRUE(other.Send(request));
    ASSERT_TRUE(hold.AwaitHeld());
    ASSERT_TRUE(waiting.Send(request.substr(k.sentBefore)));
    // The deadline goes by while the worker is held.
    elapsedMs.store(400);
    hold.Release();
    EXPECT_EQ(StatusOf(other.ReadReply()), 200);
    EXPECT_EQ(StatusOf(waiting.ReadReply()), 200) << "its request came in time";
  }
}

// A worker held at one turn holds no other connection: both peers here send from one CPU, so
// their connections belong to one worker, and the second is answered while the first's request
// holds that worker.
TEST(HttpFront, AWorkerHeldAtOneTurnHoldsNoOtherConnection) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "on one CPU the second connection goes to the idle worker";
  HeldFront held(2);
  HeldFirstCall& hold = held.hold;
  BareFront& front = held.front;
  ASSERT_GT(front.port(), 0);
  cpu_set_t was;
  ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof was, &was), 0);
  struct Restore {
    cpu_set_t mask;
    ~Restore() { pthread_setaffinity_np(pthread_self(), sizeof mask, &mask); }
  } restore{was};
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  ASSERT_EQ(pthread_setaffinity_np(pthread_self(), sizeof one, &one), 0);
  const std::string request = "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}";
  RawConnection first(front.port());
  RawConnection second(front.port());
  ASSERT_TRUE(first.Send(request));
  ASSERT_TRUE(hold.AwaitHeld());
  ASSERT_TRUE(second.Send(request));
  EXPECT_EQ(StatusOf(second.ReadReply(std::chrono::seconds(60))), 200) << "answered beside the held one";
  hold.Release();
  EXPECT_EQ(StatusOf(first.ReadReply()), 200);
}

// A connection with nothing to read costs no turns after a read that filled the room given (it
// could not tell it had taken all there was): looked at once more, it waits for news. Its worker's
// turns are counted by the front's looks at the clock, a few for every 5 ms an idle worker wakes.
TEST(HttpFront, AnIdleConnectionTakesNoTurns) {
  qmserver::FrontLimits limits;
  limits.workers = 1;
  std::atomic<long> looks{0};
  BareFront front(
      limits,
      [] {
        qmserver::FrontReply reply;
        reply.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
        return reply;
      },
      [&looks] {
        ++looks;
        return std::chrono::steady_clock::now();
      });
  ASSERT_GT(front.port(), 0);
  // One request of 16 KiB, the size of the front's reads, sent whole at once.
  std::string request = "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 00000\r\n\r\n";
  const std::string length = std::to_string(16384 - request.size());
  request.replace(request.find("00000"), 5, std::string(5 - length.size(), '0') + length);
  request.resize(16384, 'b');
  RawConnection c(front.port());
  ASSERT_TRUE(c.Send(request));
  EXPECT_EQ(StatusOf(c.ReadReply()), 200);
  const long before = looks.load();
  // The time passing is the point here: what an idle server does in it is counted.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LT(looks.load() - before, 1000) << "turns while nothing came";
  ASSERT_TRUE(c.Send("GET / HTTP/1.1\r\nHost: x\r\n\r\n"));
  EXPECT_EQ(StatusOf(c.ReadReply()), 200);
}

// Urgent data stops a read short at its mark with more behind it: a request sent behind an urgent
// byte, both waiting while the one worker is held, is read and answered all the same.
TEST(HttpFront, ARequestBehindAnUrgentByteIsAnswered) {
  HeldFront held(1);
  HeldFirstCall& hold = held.hold;
  BareFront& front = held.front;
  ASSERT_GT(front.port(), 0);
  RawConnection other(front.port());
  ASSERT_TRUE(other.Send("GET / HTTP/1.1\r\nHost: x\r\n\r\n"));
  ASSERT_TRUE(hold.AwaitHeld());
  RawConnection c(front.port());
  const std::string first = "GET /a HTTP/1.1\r\nHost: x\r\n\r\n!";  // its last byte goes as urgent data
  const std::string second = "GET /b HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
  ASSERT_TRUE(c.SendUrgent(first));
  ASSERT_TRUE(c.Send(second));
  // Both taken in by the server's end before its worker is let go.
  ASSERT_TRUE(qmtest::PollUntil([&] { return c.Unsent() == 0; }, [] {}, 120.0));
  hold.Release();
  EXPECT_EQ(StatusOf(other.ReadReply()), 200);
  const std::string replies = c.ReadUntilClosed(std::chrono::seconds(60));
  EXPECT_EQ(StatusOf(replies), 200) << replies;
  const std::size_t next = replies.find("HTTP/1.1", 1);
  ASSERT_NE(next, std::string::npos) << "the request behind the urgent byte went unread: " << replies;
  EXPECT_EQ(StatusOf(replies.substr(next)), 200) << replies;
}

// A peer that ends its side right behind its request is answered and then closed at once, not at
// its idle time: its end of stream came with the request, while the one worker was held.
TEST(HttpFront, APeerThatEndsItsSideBehindItsRequestIsClosedOnceAnswered) {
  qmserver::FrontLimits limits = HeldFront::WithWorkers(1);
  limits.keepAliveIdleMs = 600000;
  HeldFront held(limits);
  ASSERT_GT(held.front.port(), 0);
  RawConnection other(held.front.port());
  ASSERT_TRUE(other.Send("GET / HTTP/1.1\r\nHost: x\r\n\r\n"));
  ASSERT_TRUE(held.hold.AwaitHeld());
  RawConnection c(held.front.port());
  ASSERT_TRUE(c.Send("GET / HTTP/1.1\r\nHost: x\r\n\r\n"));
  c.ShutWrite();
  ASSERT_TRUE(qmtest::PollUntil([&] { return c.Unsent() == 0; }, [] {}, 120.0));
  held.hold.Release();
  EXPECT_EQ(StatusOf(other.ReadReply()), 200);
  EXPECT_EQ(StatusOf(c.ReadReply(std::chrono::seconds(60))), 200);
  EXPECT_TRUE(c.ClosedByServer(std::chrono::seconds(60))) << "closed once answered";
}

// Requests not yet whole count against the bound as the replies waiting do: senders that send
// most of a large body and stop are dropped past it, and a request beside them is answered.
TEST(HttpFront, UnfinishedRequestsCountAgainstTheBound) {
  qmserver::FrontLimits limits;
  limits.maxPendingBytes = 1 << 20;
  limits.requestDeadlineMs = 60000;
  BareFront front(limits, [] {
    qmserver::FrontReply reply;
    reply.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
    return reply;
  });
  ASSERT_GT(front.port(), 0);
  const std::string part(600 * 1024, 'b');
  std::vector<std::unique_ptr<RawConnection>> senders;
  for (int i = 0; i < 3; ++i) {
    senders.push_back(std::make_unique<RawConnection>(front.port()));
    ASSERT_TRUE(senders.back()->Send("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\n" + part));
  }
  EXPECT_TRUE(qmtest::PollUntil([&] { return front.CountContaining("slowest sender dropped") > 0; }, [] {}));
  RawConnection player(front.port());
  ASSERT_TRUE(player.Send("POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}"));
  EXPECT_EQ(StatusOf(player.ReadReply()), 200);
}

TEST_F(HttpFrontTest, HeaderFloodsAreRefusedWithMemoryFlat) {
  // Within the bounds: 60 header lines and a long one are fine.
  std::string fine;
  for (int i = 0; i < 60; ++i) fine += "X-Pad-" + std::to_string(i) + ": v\r\n";
  fine += "X-Long: " + std::string(8000, 'a') + "\r\n";
  RawConnection ok(fx.server->port());
  ok.Send(TimeRequest(fx, fine));
  EXPECT_EQ(StatusOf(ok.ReadReply()), 200);

  std::string manyLines;
  for (int i = 0; i < 100; ++i) manyLines += "X-Pad-" + std::to_string(i) + ": v\r\n";
  for (const std::string& head : {manyLines, "X-Long: " + std::string(20000, 'a') + "\r\n"}) {
    EXPECT_EQ(StatusAfter(TimeRequest(fx, head)), 431);
  }
  // Trailer lines have the header lines' bound: as many as it allows are taken, one more is not.
  auto withTrailers = [&](std::size_t lines) {
    const std::string body = json{{"secret", ""}}.dump();
    char size[20];
    std::snprintf(size, sizeof size, "%zx", body.size());
    std::string bytes = "POST " + fx.Path("get_current_time") +
                        " HTTP/1.1\r\nHost: x\r\nConnection: close\r\nTransfer-Encoding: chunked\r\n\r\n" + size +
                        "\r\n" + body + "\r\n0\r\n";
    for (std::size_t i = 0; i < lines; ++i) bytes += "X-Trailer-" + std::to_string(i) + ": v\r\n";
    return bytes + "\r\n";
  };
  EXPECT_EQ(StatusAfter(withTrailers(fx.options.maxHeaderLines)), 200);
  EXPECT_EQ(StatusAfter(withTrailers(fx.options.maxHeaderLines + 1)), 431);

  // Eight floods of a million header lines at once: each is cut off at the bound, none is buffered.
  const std::size_t before = qmtest::ResidentBytes();
  std::vector<std::thread> floods;
  std::vector<int> statuses(8, 0);
  for (int f = 0; f < 8; ++f) {
    floods.emplace_back([&, f] {
      RawConnection c(fx.server->port());
      c.Send("POST " + fx.Path("get_current_time") + " HTTP/1.1\r\n");
      std::string block;
      for (int i = 0; i < 1000; ++i) block += "X-Flood-" + std::to_string(i) + ": 0123456789abcdef\r\n";
      for (int i = 0; i < 1000 && c.Send(block); ++i) {
      }
      statuses[static_cast<std::size_t>(f)] = StatusOf(c.ReadUntilClosed());
    });
  }
  for (auto& t : floods) t.join();
  for (int s : statuses) EXPECT_TRUE(s == 431 || s == 0) << s;  // 0: reset while still sending
  EXPECT_LT(qmtest::ResidentBytes(), before + (32u << 20));
  fx.Post("get_current_time", nullptr);
  EXPECT_EQ(fx.lastStatus, 200);
}

TEST_F(HttpFrontTest, FramingThatCouldBeReadTwoWaysIsRefused) {
  const std::string path = fx.Path("get_current_time");
  struct Case {
    std::string head;
    int status;
  } cases[] = {
      {"Content-Length: 5\r\nTransfer-Encoding: chunked\r\n", 400},
      {"Content-Length: 5\r\nContent-Length: 6\r\n", 400},
      {"Content-Length: -1\r\n", 400},
      {"Content-Length: 99999999999999999999\r\n", 400},
      {"Content-Length: 2000000\r\n", 413},
      {"Expect: something\r\n", 417},
      {"No colon here\r\n", 400},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StatusAfter("POST " + path + " HTTP/1.1\r\nHost: x\r\n" + c.head + "\r\n"), c.status) << c.head;
  }
  EXPECT_EQ(StatusAfter("POST " + path + " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n"), 400);

  // A HEAD reply, the router's or a refusal, is its head alone: what follows is the next reply. A
  // head refused before it is whole (too many lines, a line too long, not in time) is a HEAD's too.
  std::string manyLines;
  for (int i = 0; i < 100; ++i) manyLines += "X-Pad-" + std::to_string(i) + ": v\r\n";
  const std::string head = "HEAD " + path + " HTTP/1.1\r\nHost: x\r\n";
  for (const auto& [bytes, status] :
       {std::pair<std::string, int>{"HEAD /nowhere HTTP/1.1\r\nHost: x\r\n\r\n", 404},
        {head + "Content-Length: 2000000\r\n\r\n", 413},
        {head + manyLines + "\r\n", 431},
        {head + "X-Long: " + std::string(20000, 'a') + "\r\n\r\n", 431},
        {"HEAD " + path + "?" + std::string(20000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 431}}) {
    RawConnection c(fx.server->port());
    c.Send(bytes + TimeRequest(fx, "Connection: close\r\n"));
    const std::string reply = c.ReadUntilClosed();
    const std::string after = reply.substr(std::min(reply.size(), reply.find("\r\n\r\n") + 4));
    EXPECT_EQ(StatusOf(reply), status) << reply.substr(0, 200);
    EXPECT_TRUE(after.empty() || StatusOf(after) == 200) << reply.substr(0, 200);
  }
}

// One bound on a header line for every path, the router's and the server's own: the router reads
// no longer a line, and a request must not be answered on one path and refused on another for it.
TEST_F(HttpFrontTest, AHeaderLineHasOneBoundOnEveryPath) {
  const std::string sealed =
      json{{"secret", *Nivra::BodyCipher::EncryptToBase64(ServerFixture::Identity(fx.NewGuest()).dump(),
                                                          ServerFixture::kKey, ServerFixture::kKey)}}
          .dump();
  // A line of `bytes` with its CRLF.
  auto line = [](const char* name, std::size_t bytes) {
    return std::string(name) + ": " + std::string(bytes - std::strlen(name) - 4, 'a') + "\r\n";
  };
  const std::size_t bound = 8192;  // the router's (cpp-httplib's) bound on a line
  struct Path {
    std::string line, header;
    int status;
  } paths[] = {
      {"POST " + fx.Path("get_base_game_data") + " HTTP/1.1", "", 200},  // the server's own
      {"POST " + fx.Path("get_current_time") + " HTTP/1.1", "", 200},    // the router's, as are the rest
      {"POST " + fx.Path("get_base_game_data") + " HTTP/1.0", "", 200},
      {"POST " + fx.Path("get_base_game_data") + " HTTP/1.1", "Connection: keep-alive\r\n", 200},
      {"POST " + fx.Path("get_base_game_data") + " HTTP/1.1", "Range: bytes=0-\r\n", 200},
      {"POST /nowhere HTTP/1.1", "", 404},
  };
  for (const Path& p : paths) {
    for (const auto& [bytes, status] : {std::pair<std::size_t, int>{bound, p.status}, {bound + 1, 431}}) {
      // The long line alone, and behind another long one.
      for (const std::string& lines : {line("X-Long", bytes), line("X-Long", 4000) + line("X-Also", bytes)}) {
        RawConnection c(fx.server->port());
        c.Send(p.line + "\r\nHost: x\r\n" + p.header + lines + "Content-Length: " + std::to_string(sealed.size()) +
               "\r\n\r\n" + sealed);
        EXPECT_EQ(StatusOf(c.ReadReply()), status) << p.line << " " << p.header << bytes << " " << lines.size();
      }
    }
  }
}

// Bytes a stricter reader in front of the server (a proxy, a firewall) would frame another way: each
// is refused and the connection closed, so that nothing after it, the honest request pipelined
// behind it included, is read as a request. A request that asks to end its connection is its last
// in the same way, however it is answered.
TEST_F(HttpFrontTest, RequestsFramedLooselyAreRefusedAndEndTheConnection) {
  const std::string path = fx.Path("get_current_time");
  const std::string body = json{{"secret", ""}}.dump();
  const std::string absolute = "POST http://127.0.0.1:" + std::to_string(fx.server->port());
  const std::string post = "POST " + path + " HTTP/1.1\r\nHost: x\r\n";
  const std::string chunked = post + "Transfer-Encoding: chunked\r\n\r\n";
  const std::string hidden = "GET /admin HTTP/1.1\r\nHost: x\r\n\r\n";
  const std::string nul(1, '\0');
  struct Case {
    std::string bytes;
    int status;
  } cases[] = {
      // A bare CR, a NUL or another control inside a header line.
      {post + "X-A: 1\rContent-Length: " + std::to_string(hidden.size()) + "\r\n\r\n" + hidden, 400},
      {post + "X-A: 1" + nul + "Content-Length: " + std::to_string(hidden.size()) + "\r\n\r\n" + hidden, 400},
      {post + "X-A: 1\x0c" "2\r\nContent-Length: 0\r\n\r\n", 400},
      {post + "X-A: 1\x7f\r\nContent-Length: 0\r\n\r\n", 400},
      {post + "X-A: 1\x01\r\nContent-Length: 0\r\n\r\n", 400},
      // A bare LF ending a head line, the request line or the blank line.
      {post + "Dummy: x\nContent-Length: " + std::to_string(hidden.size()) + "\r\n\r\n" + hidden, 400},
      {"POST " + path + " HTTP/1.1\nHost: x\r\nContent-Length: 0\r\n\r\n", 400},
      {post + "Content-Length: 0\r\n\n", 400},
      {"\n" + post + "Content-Length: 0\r\n\r\n", 400},
      // Chunk syntax.
      {chunked + "a \r\n0123456789\r\n0\r\n\r\n", 400},
      {chunked + "2;\r\nab\r\n0\r\n\r\n", 400},
      {chunked + "2;a=\"b\r\nab\r\n0\r\n\r\n", 400},
      {chunked + "2;a=b\rc\r\nab\r\n0\r\n\r\n", 400},
      {chunked + "2 ;a=b\r\nab\r\n0\r\n\r\n", 400},
      {chunked + "2;=b\r\nab\r\n0\r\n\r\n", 400},
      {chunked + "2\nab\r\n0\r\n\r\n", 400},
      {chunked + "2\r\nab\n0\r\n\r\n", 400},
      {chunked + "2\r\nab\rX0\r\n\r\n", 400},
      {chunked + "2\r\nab\r\n0\r\nnot a field\r\n\r\n", 400},
      {chunked + "2\r\nab\r\n0\r\nX: a\x01b\r\n\r\n", 400},
      // No Host, or two, in HTTP/1.1.
      {"POST " + path + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 400},
      {post + "Host: y\r\nContent-Length: 0\r\n\r\n", 400},
      {"GET " + path + " HTTP/1.0\r\nHost: x\r\nhost: x\r\n\r\n", 400},
      // The request line: blanks around the method, bytes in the target, the version, a tunnel.
      {"  POST " + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 400},
      {"POST  " + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 400},
      {"POST " + path + "  HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 400},
      {"POST " + path + "\xc3\xa9 HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 400},
      {"POST\t" + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 400},
      {"POST " + path + "\r HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 400},
      {"POST " + path + " HTTP/1.1 \r\nHost: x\r\nContent-Length: 0\r\n\r\n", 400},
      {"POST " + path + " HTTP/1.2\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 400},
      {"POST " + path + " http/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 400},
      {"POST " + path + " HTTP/2.0\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 400},
      {"GET " + path + "\r\n\r\n", 400},
      {"CONNECT 127.0.0.1:443 HTTP/1.1\r\nHost: 127.0.0.1:443\r\n\r\n", 400},
      // A target in absolute form that is not an http URI with a host (and nothing else) before its path.
      {"POST https://127.0.0.1" + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 400},
      {"POST http:" + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 400},
      {"POST http://" + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 400},
      {"POST http://me@127.0.0.1" + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 400},
      {"POST http://127.0.0.1:8o" + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 400},
      {"POST http://[::1" + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 400},
      {"POST http://[::1::2]" + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 400},
      {"POST http://127.0.0.1:65536" + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 400},
      {absolute + path + "#part HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 400},
      {"POST http://a\"b" + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 400},
      {"POST api/quillmoor/get_current_time HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n", 400},
      {absolute + path + " HTTP/1.1\r\nContent-Length: 0\r\n\r\n", 400},
      // Asked to close: an unknown method, HTTP/1.0 without keep-alive, a closing token in a list.
      {"MKCOLA /x HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 400},
      {"MKCOLA /x HTTP/1.0\r\n\r\n", 400},
      {TimeRequest(fx, "Connection: Keep-Alive, Close\r\n"), 200},
      {TimeRequest(fx, "Connection: keep-alive\r\nConnection: close\r\n"), 200},
      {"POST " + path + " HTTP/1.0\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body, 200},
      {"GET /nowhere HTTP/1.0\r\nConnection: other\r\n\r\n", 404},
  };
  for (const Case& c : cases) {
    RawConnection conn(fx.server->port());
    conn.Send(c.bytes + TimeRequest(fx));
    const std::string reply = conn.ReadUntilClosed();
    const std::string shown = qmserver::EscapeForLog(c.bytes);
    EXPECT_EQ(StatusOf(reply), c.status) << shown << "\n" << reply;
    EXPECT_NE(reply.find("\r\nConnection: close\r\n"), std::string::npos) << shown << "\n" << reply;
    EXPECT_EQ(reply.find("Keep-Alive"), std::string::npos) << shown << "\n" << reply;
    EXPECT_EQ(reply.find("HTTP/1.1", 1), std::string::npos) << shown << "\n" << reply;
    EXPECT_TRUE(conn.ClosedByServer(std::chrono::milliseconds(0))) << shown;
  }

  // What the rules allow is still taken, and the request behind it answered too.
  auto hex = [](std::size_t n) {
    char text[20];
    std::snprintf(text, sizeof text, "%zx", n);
    return std::string(text);
  };
  const std::string valid[] = {
      "POST " + path + "?a=b?c HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
      "\r\n" + post + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
      post + "X-A: \tsp\xc3\xa9 \"q\"\t\r\nX-Empty:\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body,
      chunked + "5;name\r\n" + body.substr(0, 5) + "\r\n" + hex(body.size() - 5) + ";a=b;q=\"x \\\" ;y\"\r\n" +
          body.substr(5) + "\r\n0\r\nX-Trailer: t\r\n\r\n",
      // In absolute form, served as its path; its authority stands for the Host header's.
      absolute + path + " HTTP/1.1\r\nHost: elsewhere\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
          body,
      "POST HTTP://[::1]" + path + "?a=b HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) +
          "\r\n\r\n" + body,
      "POST http://Quill.example.:" + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: " +
          std::to_string(body.size()) + "\r\n\r\n" + body,
      // HTTP/1.0 that asks to keep its connection keeps it.
      "POST " + path + " HTTP/1.0\r\nConnection: keep-alive\r\nContent-Length: " + std::to_string(body.size()) +
          "\r\n\r\n" + body,
  };
  for (const std::string& bytes : valid) {
    RawConnection conn(fx.server->port());
    conn.Send(bytes + TimeRequest(fx, "Connection: close\r\n"));
    const std::string both = conn.ReadUntilClosed();
    const std::size_t second = both.find("HTTP/1.1", 1);
    EXPECT_EQ(StatusOf(both), 200) << qmserver::EscapeForLog(bytes) << "\n" << both;
    ASSERT_NE(second, std::string::npos) << qmserver::EscapeForLog(bytes) << "\n" << both;
    EXPECT_EQ(StatusOf(both.substr(second)), 200) << both;
  }
  // HTTP/1.0 may leave the Host out.
  EXPECT_EQ(StatusAfter("POST " + path + " HTTP/1.0\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body),
            200);
}

TEST_F(HttpFrontTest, KeptAliveConnectionsCarryPipelinedAndContinuedRequests) {
  RawConnection c(fx.server->port());
  // Two requests in one write are answered in order on the one connection.
  c.Send(TimeRequest(fx) + TimeRequest(fx, "Connection: close\r\n"));
  std::string both = c.ReadUntilClosed();
  std::size_t second = both.find("HTTP/1.1", 1);
  ASSERT_NE(second, std::string::npos) << both;
  EXPECT_EQ(StatusOf(both), 200);
  EXPECT_EQ(StatusOf(both.substr(second)), 200);
  EXPECT_NE(both.find(std::to_string(ServerFixture::kNow)), std::string::npos);

  // A client that waits for "100 Continue" before its body gets it, then the reply.
  RawConnection waits(fx.server->port());
  std::string body = json{{"secret", ""}}.dump();
  waits.Send("POST " + fx.Path("get_current_time") +
             " HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: " + std::to_string(body.size()) +
             "\r\n\r\n");
  EXPECT_EQ(StatusOf(waits.ReadReply()), 100);
  waits.Send(body);
  EXPECT_EQ(StatusOf(waits.ReadReply()), 200);
}

TEST_F(HttpFrontTest, RequestLogLinesAreEscaped) {
  EXPECT_EQ(StatusAfter("POST /api/quillmoor/x%0A[Server]%20POST%20/forged%20200%0D%1B[2J%FF HTTP/1.1\r\n"
                        "Host: x\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"),
            404);
  RawConnection odd(fx.server->port());
  odd.Send("PO\x01ST /api/quillmoor/get_current_time HTTP/1.1\r\nHost: x\r\nConnection: close\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(StatusOf(odd.ReadReply()), 400);
  // The server writes its line after the reply has gone out.
  EXPECT_TRUE(
      qmtest::PollUntil([&] { return log.Contains("\\x0A[Server] POST /forged 200\\x0D\\x1B[2J\\xFF"); }, [] {}));
  // The line of a request refused for its request line names its peer too.
  EXPECT_TRUE(qmtest::PollUntil([&] { return log.Contains(" 400 from 127.0.0.1"); }, [] {}));
  for (const auto& line : log.Lines())
    EXPECT_FALSE(line.size() >= 5 && line.substr(line.size() - 5) == "from ") << line;
  // No line carries a line break, a control byte or a byte outside ASCII.
  for (const auto& line : log.Lines()) {
    for (char ch : line)
      EXPECT_TRUE(static_cast<unsigned char>(ch) >= 0x20 && static_cast<unsigned char>(ch) < 0x7f) << line;
  }
  EXPECT_EQ(qmserver::EscapeForLog("a\\b\n\xc3\xa9"), "a\\x5Cb\\x0A\\xC3\\xA9");
}

}  // namespace
