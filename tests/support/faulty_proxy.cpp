/*
 * Runs each incoming POST through the test's plan, forwards it to the upstream server and holds,
 * repeats or drops the exchange as decided. Held handlers sleep on changed_; SetNow, ReleaseAll
 * and the destructor change the shared state under mutex_ and then wake them.
 */
#include "support/faulty_proxy.h"

#include <utility>

namespace qmtest {

namespace {

// Lost and delayed exchanges each hold a thread while they wait.
constexpr std::size_t kThreads = 96;

}  // namespace

FaultyProxy::FaultyProxy(int upstreamPort, Plan plan) : upstreamPort_(upstreamPort), plan_(std::move(plan)) {
  server_.server().new_task_queue = [] { return new httplib::ThreadPool(kThreads); };
  server_.server().Post(".*", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
  server_.Start();
}

FaultyProxy::~FaultyProxy() {
  {
    std::lock_guard lock(mutex_);
    // Set and announced before the server stops, so handlers still held can finish instead of
    // waiting for a clock that may no longer move.
    stopping_ = true;
  }
  changed_.notify_all();
  server_.Stop();
}

void FaultyProxy::SetNow(double seconds) {
  {
    std::lock_guard lock(mutex_);
    now_ = seconds;
  }
  changed_.notify_all();
}

void FaultyProxy::ReleaseAll() {
  {
    std::lock_guard lock(mutex_);
    ++releaseEpoch_;
  }
  changed_.notify_all();
}

std::size_t FaultyProxy::Held() {
  std::lock_guard lock(mutex_);
  return held_;
}

void FaultyProxy::HoldUntil(double until) {
  std::unique_lock lock(mutex_);
  // Remembering the count at entry means a release frees just the exchanges already waiting; one
  // that starts later waits for its own time.
  const unsigned epoch = releaseEpoch_;
  ++held_;
  changed_.wait(lock, [&] { return stopping_ || releaseEpoch_ != epoch || now_ >= until; });
  --held_;
}

httplib::Result FaultyProxy::Forward(const httplib::Request& req) {
  httplib::Client upstream("127.0.0.1", upstreamPort_);
  upstream.set_read_timeout(10, 0);
  const std::string type = req.get_header_value("Content-Type");
  return upstream.Post(req.path, req.body, type.empty() ? "application/json" : type);
}

void FaultyProxy::Handle(const httplib::Request& req, httplib::Response& res) {
  Decision d;
  {
    std::lock_guard lock(planMutex_);
    // The plan runs without mutex_ held, so it may call SetNow or Held without blocking itself.
    if (plan_) d = plan_(req.path);
  }
  double start = 0.0;
  {
    std::lock_guard lock(mutex_);
    // Delays count from this reading, not from the reply: an exchange that starts at 10 with 5
    // seconds goes on once the clock reaches 15.
    start = now_;
  }
  if (d.fault == Fault::DelayBefore) HoldUntil(start + d.seconds);
  httplib::Result reply = Forward(req);
  if (d.fault == Fault::Duplicate) {
    httplib::Result again = Forward(req);
    if (d.secondReply) reply = std::move(again);
  }
  if (d.fault == Fault::DelayAfter) HoldUntil(start + d.seconds);
  if (d.fault == Fault::Lose) {
    HoldUntil(start + loseAfter);
    res.status = 504;
    return;
  }
  if (!reply) {
    res.status = 502;
    return;
  }
  res.status = reply->status;
  res.set_content(reply->body, reply->get_header_value("Content-Type"));
}

}  // namespace qmtest
