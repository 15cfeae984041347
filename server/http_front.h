#pragma once

#include <httplib.h>

#include "server/peer_limits.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace qmserver {

// The reason phrase of a status line ("Not Found"); "Error" for a status the server does not answer with.
const char* StatusText(int status);

// One whole request as the front hands it on: the head with its framing normalised (a chunked body
// arrives de-chunked with a Content-Length, "Expect" already answered, a target in absolute form
// given in origin form with its authority as the Host) and the body.
struct FrontRequest {
  std::string bytes;
  std::string peer;
  int peerPort = 0;
  // The connection ends after this reply: the peer asked so (or spoke HTTP/1.0 without keep-alive),
  // sent its end, or reached the bound on requests. The reply should say "Connection: close".
  bool lastOnConnection = false;
};

// What a worker answers: the bytes to send (status line, headers and any body held in memory),
// then, when `fileFd` is open, `fileBytes` of that file from `fileOffset`, which the kernel sends
// straight from the file so a slow reader costs no buffer here. The front closes the file.
struct FrontReply {
  std::string bytes;
  int fileFd = -1;
  std::uint64_t fileOffset = 0;
  std::uint64_t fileBytes = 0;
  bool close = false;  // the connection ends after this reply
  // Sent only once the hold mark (see HoldRepliesUntil) has reached this: what the reply
  // acknowledges must be on the disk first. 0 sends it at once.
  std::uint64_t heldUntil = 0;
  // Sent in place of `bytes` when what the hold waits for is lost (see HoldRepliesUntil).
  std::string failedBytes;
};

// The accept side of the server. One thread reads every connection without blocking and holds it
// until its request is whole (within the deadline and the size bounds), so a slow or idle peer costs
// a buffer, never a worker; only whole requests reach the worker pool. The worker sends its reply
// itself when the socket takes it whole at once; what it cannot (a file, a reply held for the disk,
// a reader not keeping up, a request pipelined behind) goes back through the loop, which keeps the
// bounds on slow readers. Refusals (408, 413, 415, 431, 400, 503) are answered here and close the
// connection. A reply to a HEAD goes without its content, whatever the worker wrote.
class HttpFront {
 public:
  // Runs on a worker: the reply to a whole request (no bytes: the request could not be answered).
  using Responder = std::function<FrontReply(const FrontRequest& request)>;
  // Told of every refusal, on the front's thread.
  using RefusalLog = std::function<void(int status, const std::string& peer, const char* reason)>;

  HttpFront(FrontLimits limits, Responder responder, RefusalLog refusals, std::string refusalBody);
  ~HttpFront();
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  // Binds and listens; the port (a free one for 0), or -1 with *error.
  int Bind(const std::string& host, int port, std::string* error);
  // Where replies that wait (FrontReply::heldUntil) read how far they may go, and the span (after
  // first, up to second) where what they wait for is lost: those go as their failedBytes. Set
  // before Run; Wake is called, from any thread, when either has moved.
  using LostSpan = std::pair<std::uint64_t, std::uint64_t>;
  void HoldRepliesUntil(std::function<std::uint64_t()> mark, std::function<LostSpan()> lost = {}) {
    holdMark_ = std::move(mark);
    lostMark_ = std::move(lost);
  }
  void Wake();
  // Serves until Stop (blocking). Stop may be called from any thread or a signal handler.
  void Run();
  void Stop();
  bool IsRunning() const { return running_.load(); }

 private:
  using Clock = std::chrono::steady_clock;
  struct Conn;
  class Workers;
  struct Done {
    std::uint64_t id;
    FrontReply reply;
    std::size_t sent = 0;     // bytes of the reply the worker sent itself
    bool handedBack = false;  // the worker sent it whole and watches the connection for the next request
  };

  void Accept();
  void OnReadable(Conn& c);
  void Advance(Conn& c);
  void Dispatch(Conn& c);
  void OnWritable(Conn& c);
  void StartReply(Conn& c, FrontReply reply, std::size_t sent = 0);
  // On a worker: sends what of the reply the socket takes now, and when that is all of it hands
  // the connection back to the loop without waking it; otherwise the loop is woken to go on.
  void Finish(std::uint64_t id, int fd, bool direct, FrontReply reply);
  void DropSlowestReaders();
  // Looks at what a reader still has to take: keeps it while it takes some within the pause
  // allowed, and counts what the kernel holds for it.
  void CheckReader(Conn& c, Clock::time_point now);
  // Tells the limits again what the connection's reply holds (see maxPendingBytes).
  void Account(Conn& c);
  void Refuse(Conn& c, int status, const char* reason);
  // `drop`: the peer is being pushed off (a crowd, a slow reader), and what it has not read goes.
  void Close(std::uint64_t id, bool drop = false);
  void Watch(Conn& c, std::uint32_t events);
  void TakeDone();
  void ReadOnceDone(Conn& c);
  LostSpan LostNow() const;
  static bool IsLost(const LostSpan& span, std::uint64_t heldUntil) {
    return heldUntil > span.first && heldUntil <= span.second;
  }
  void Deliver(Done& done);
  void Sweep();

  FrontLimits limits_;
  PeerLimits peers_;
  Responder responder_;
  RefusalLog refusals_;
  std::string refusalBody_;
  int listenFd_ = -1;
  int epollFd_ = -1;
  int wakeFd_ = -1;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  std::uint64_t nextId_ = 1;
  std::unordered_map<std::uint64_t, std::unique_ptr<Conn>> conns_;
  std::vector<std::uint64_t> closedIds_;  // closed this loop turn, erased at its end
  Clock::time_point roomReported_;        // when connections closed to make room were last logged
  std::unique_ptr<Workers> pool_;
  std::atomic<int> queued_{0};
  std::mutex doneMutex_;
  std::vector<Done> done_;
  std::atomic<bool> anyDone_{false};  // done_ holds some
  std::vector<std::uint64_t> awaited_;  // connections whose next request the loop saw before their Done
  std::function<std::uint64_t()> holdMark_;
  std::function<LostSpan()> lostMark_;
  std::vector<Done> held_;  // replies waiting for the hold mark
  // Descriptors of connections closed while a worker had their request: the worker may still send
  // on one, so it is closed (and its number free for reuse) only once the worker's Done is in.
  std::unordered_map<std::uint64_t, int> busyClosed_;
};

}  // namespace qmserver
