/*
 * Runs an HTTP server on its own thread and steps the game until its web calls are done. Start()
 * binds before that thread listens, so the port is known once it returns. Stop() frees held
 * handlers before it joins, and the polling helpers run on the caller's thread.
 */
#include "support/loopback_http_server.h"

#include <chrono>

#include "engine/web/web_client.h"

namespace qmtest {

LoopbackHttpServer::~LoopbackHttpServer() { Stop(); }

void LoopbackHttpServer::Start() {
  // One request per connection: a kept-alive idle connection would hold Stop() for its read timeout.
  server_.set_keep_alive_max_count(1);
  // Called once a reply is written (successfully or not).
  server_.set_logger([this](const httplib::Request&, const httplib::Response&) { ++answered_; });
  port_ = server_.bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_.listen_after_bind(); });
  while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void LoopbackHttpServer::Stop() {
  // NeverAnswer handlers wait with no time limit, so the join below would hang on one still held.
  Release();
  if (thread_.joinable()) {
    server_.stop();
    thread_.join();
  }
}

httplib::Server::Handler LoopbackHttpServer::NeverAnswer() {
  return [this](const httplib::Request&, httplib::Response& res) {
    ++held_;
    std::unique_lock lock(mutex_);
    // releaseAll_ is never set back, so a handler that arrives after the release passes straight
    // through to the 503.
    released_.wait(lock, [this] { return releaseAll_; });
    res.status = 503;
  };
}

void LoopbackHttpServer::Release() {
  {
    std::lock_guard lock(mutex_);
    releaseAll_ = true;
  }
  released_.notify_all();
}

bool PollUntil(const std::function<bool()>& done, const std::function<void()>& poll, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    // Checked after done(), so a condition already met returns true even with zero seconds.
    if (std::chrono::steady_clock::now() > deadline) return false;
    poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool StepUntilAnswered(const std::function<std::size_t()>& seen, std::size_t n, const std::function<void()>& step) {
  const bool answered = PollUntil([&] { return seen() >= n && engine::WebClient::Get().InFlight() == 0; }, step);
  for (int i = 0; i < 5; ++i) step();
  return answered;
}

bool StepUntilAllAnswered(const std::function<void()>& step) {
  // With n at 0 the count test always holds, and only the requests in flight decide.
  return StepUntilAnswered([] { return std::size_t{0}; }, 0, step);
}

}  // namespace qmtest
