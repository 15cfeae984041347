#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace qmtest {

// An HTTP server on 127.0.0.1 and a free port, run on its own thread while it lives. Register the
// handlers on server() before Start(). Handlers run on the server's threads: share state with the test
// only through atomics or a lock.
class LoopbackHttpServer {
 public:
  LoopbackHttpServer() = default;
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  httplib::Server& server() { return server_; }
  // Binds a free loopback port and starts serving; returns once it accepts connections.
  void Start();
  void Stop();
  int port() const { return port_; }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // A handler that never answers until the server stops (or Release() is called).
  httplib::Server::Handler NeverAnswer();
  void Release();
  // Requests a NeverAnswer handler has taken (each one read whole by the server).
  int Held() const { return held_; }
  // Replies the server has finished writing, to whatever is left of their connections.
  int Answered() const { return answered_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex mutex_;
  std::condition_variable released_;
  bool releaseAll_ = false;
  std::atomic<int> held_{0};
  std::atomic<int> answered_{0};
};

// Steps `poll` (one frame's worth of work) with a short real sleep until `done` reads true or
// `seconds` of real time pass. Returns done().
bool PollUntil(const std::function<bool()>& done, const std::function<void()>& poll, double seconds = 10.0);

// Steps until the server has seen `n` requests and the game's web client holds none in flight, so
// every reply has reached its callback (a request seen by the handler may not be answered yet), then
// a few frames more for what a callback leaves to the next frame. Returns false on a timeout.
bool StepUntilAnswered(const std::function<std::size_t()>& seen, std::size_t n, const std::function<void()>& step);
// The same for whatever the game has sent, however many requests that was.
bool StepUntilAllAnswered(const std::function<void()>& step);

}  // namespace qmtest
