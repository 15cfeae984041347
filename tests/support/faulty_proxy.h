#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

#include "support/loopback_http_server.h"

namespace qmtest {

// An HTTP proxy on loopback in front of another loopback server, spoiling the exchanges a test picks:
//   Lose        the server gets the request and acts on it; its reply never comes back (the
//               connection is held until `loseAfter` on the test's clock, past any client time-out);
//   DelayBefore the request waits `seconds` on the test's clock, then goes on;
//   DelayAfter  the server acts at once, its reply waits `seconds`;
//   Duplicate   the server gets the request twice, one right after the other; the client gets the
//               first or the second reply (`secondReply`).
// Every other request passes unchanged. Waits are measured on the test's clock (SetNow), so a game
// stepped with fake time sees them in game seconds. Handlers run on the proxy's threads.
class FaultyProxy {
 public:
  enum class Fault { None, Lose, DelayBefore, DelayAfter, Duplicate };
  struct Decision {
    Fault fault = Fault::None;
    double seconds = 0.0;
    bool secondReply = false;
  };
  // Picks the fault of one request from its path ("/api/quillmoor/mark_order"); called on the
  // proxy's threads, one call at a time.
  using Plan = std::function<Decision(const std::string& path)>;

  FaultyProxy(int upstreamPort, Plan plan);
  ~FaultyProxy();
  FaultyProxy(const FaultyProxy&) = delete;
  FaultyProxy& operator=(const FaultyProxy&) = delete;

  int port() const { return server_.port(); }
  std::string Origin() const { return "http://127.0.0.1:" + std::to_string(port()); }

  // The test's clock, in seconds; held exchanges go on once it passes their time.
  void SetNow(double seconds);
  // Lets every held exchange go on now (the client that asked is gone).
  void ReleaseAll();
  // Exchanges held right now.
  std::size_t Held();

  double loseAfter = 45.0;

 private:
  void Handle(const httplib::Request& req, httplib::Response& res);
  // Waits until the clock reaches `until` or everything is released.
  void HoldUntil(double until);
  httplib::Result Forward(const httplib::Request& req);

  int upstreamPort_;
  Plan plan_;
  std::mutex planMutex_;
  std::mutex mutex_;
  std::condition_variable changed_;
  double now_ = 0.0;
  unsigned releaseEpoch_ = 0;
  bool stopping_ = false;
  std::size_t held_ = 0;
  LoopbackHttpServer server_;
};

}  // namespace qmtest
