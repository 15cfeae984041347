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
#include <shared_mutex>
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
  // Sent in place of `bytes` when what the hold waits for is lost (see HoldRepliesUntil), or when
  // heldFailed is set by the time the hold mark has reached heldUntil.
  std::string failedBytes;
  std::shared_ptr<const std::atomic<bool>> heldFailed;
};

// The accept side of the server. Each connection is watched by one worker, the one on the CPU its
// packets come in on, and is in one worker's hands at a time, its events meanwhile left to that one
// (another worker takes what waits for one held up at a turn): the worker that finds it readable
// reads what has come without blocking, answers a request that is whole on its own thread and sends
// the reply itself, with no hand-off on a request's way. A request not yet whole is held in a
// buffer until it is (within the deadline and the size bounds), so a slow or idle peer costs a
// buffer, never a worker; a reply the socket does not take at once waits for the socket to take
// more, and a reply held for the disk waits for the flush, neither holding a worker. Refusals (408,
// 413, 415, 431, 400) are answered here and close the connection. A reply to a HEAD goes without
// its content, whatever the responder wrote. The bounds (connections, slow peers, what replies
// hold) are the server's, over every worker's connections.
class HttpFront {
 public:
  // Runs on a worker: the reply to a whole request (no bytes: the request could not be answered).
  using Responder = std::function<FrontReply(const FrontRequest& request)>;
  // Told of every refusal, on the worker that refused.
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
  using Clock = std::chrono::steady_clock;
  // The front's time (deadlines, lingers, reader pauses), the steady clock's unless a test stands
  // one of its own in. Set before Run.
  void UseClock(std::function<Clock::time_point()> clock) { clock_ = std::move(clock); }
  // Serves on `workers` threads, this one among them, until Stop (blocking). Stop may be called from
  // any thread or a signal handler. Each worker is kept on one of the CPUs this process may use and
  // serves the connections whose packets come in on it (see HomeFor).
  void Run();
  void Stop();
  bool IsRunning() const { return running_.load(); }

 private:
  Clock::time_point Now() const { return clock_ ? clock_() : Clock::now(); }
  struct Conn;
  using ConnPtr = std::shared_ptr<Conn>;
  // A worker waits on an event set of its own: its connections, and nested in it the set of the
  // listening socket and the wake-up, which every worker shares.
  struct Worker {
    int events = -1;
    std::atomic<int> cpu{-1};  // the one it is kept on (-1: any)
    std::atomic<int> conns{0};
    std::atomic<std::int64_t> busySince{0};  // steady clock ticks since it last stopped waiting; 0: waiting
  };
  // A reply waiting for the hold mark, by the connection it goes to.
  struct Held {
    std::uint64_t id;
    FrontReply reply;
  };

  // Locks: a connection's own (Conn::mutex) is taken before the front's (mutex_), the list of
  // connections' (connsMutex_) and the limits' (inside peers_), never after them; no other is taken
  // while the list's is held. Whoever holds a connection's lock may read it, answer it and
  // close it; another worker that would close it (to make room, or a reader past the bound) asks it
  // to go, and its holder closes it as it lets go of it. An event for a connection another holds
  // is left to that holder (Conn::missed), which serves it as it lets go: nobody waits for the lock
  // at a turn.

  // One worker: waits on its events and serves what it is given, kept on its CPU if `keepOnCpu`.
  void Serve(Worker& self, bool keepOnCpu);
  // One event, whichever set it came from.
  void Turn(std::uint64_t id, std::uint32_t what);
  // Takes an event waiting for each worker held long away from its wait (a slow request, a sweep):
  // true if one was taken; *stuck if any worker is so held.
  bool TakeFromStuck(const Worker& self, bool* stuck);
  // The worker on the CPU the connection's packets come in on, so that the peer and the worker
  // that answers it wake each other on one CPU, as a thread of its own would; not one that holds
  // well over its share (one CPU may take every packet of a network card's single queue).
  Worker& HomeFor(const Conn& c);
  void OnEvent(std::uint64_t id, std::uint32_t what);
  // The events `what` of a connection whose lock is held.
  void ServeEvents(Conn& c, std::uint32_t what);
  ConnPtr Find(std::uint64_t id);
  // What a holder of the connection does before letting go of it: answers what has come whole and
  // has the kernel tell again of what it waits for that may be there already.
  void Release(Conn& c);
  // Lets go of a connection (its lock held in `lock`), serving first the events left to it and
  // closing it if it was asked to go meanwhile.
  void LetGo(const ConnPtr& c, std::unique_lock<std::mutex>& lock);
  // Serves the events left to a connection's holder if nobody holds it now.
  void ServeMissed(const ConnPtr& c);
  // Has the connection closed with a reset: at once if nobody holds it, else by its holder.
  enum class DropFor { None, Room, Bound };  // making room for a newcomer, or past maxPendingBytes
  // Events left to it meanwhile are served here, or, given `later`, by whoever takes it from there.
  void Drop(std::uint64_t id, DropFor why, std::vector<ConnPtr>* later = nullptr);
  void Dropped(Conn& c);  // its lock held
  // Watches the listening socket or the wake-up again, their watch spent.
  void Rearm(int fd, std::uint64_t id);
  // Takes what connections are waiting; true when out of descriptors. Those it took, and any closed
  // to make room, are left in `accepted` for what came for them to be served.
  bool Accept(std::vector<ConnPtr>* accepted);
  void OnReadable(Conn& c);
  void Advance(Conn& c);
  void Dispatch(Conn& c);
  // Runs the responder on the requests the connection has whole, one after the other.
  void Answer(Conn& c);
  // Tells the limits of a request still coming, or of a reply that waits for its reader: what
  // went whole at once they hear nothing of but that it was answered.
  void FileRequest(Conn& c);
  void AwaitReader(Conn& c);
  // Tells the limits that the connection's request is being answered, once (see Conn::busyTold).
  void TellBusy(Conn& c);
  void OnWritable(Conn& c);
  void StartReply(Conn& c, FrontReply reply);
  void Deliver(Conn& c, FrontReply reply);
  // Sends the replies held for the disk that may go now.
  void DeliverHeld();
  void DropSlowestReaders();
  // Looks at what a reader still has to take: keeps it while it takes some within the pause
  // allowed, and counts what the kernel holds for it.
  void CheckReader(Conn& c, Clock::time_point now);
  // Tells the limits again what the connection's reply holds (see maxPendingBytes).
  void Account(Conn& c);
  void Refuse(Conn& c, int status, const char* reason);
  // `drop`: the peer is being pushed off (a crowd, a slow reader), and what it has not read goes.
  void Close(Conn& c, bool drop = false);
  void Watch(Conn& c, std::uint32_t events);
  LostSpan LostNow() const;
  static bool IsLost(const LostSpan& span, std::uint64_t heldUntil, const std::atomic<bool>* failed) {
    return (heldUntil > span.first && heldUntil <= span.second) || (failed && failed->load());
  }
  static bool IsLost(const LostSpan& span, const FrontReply& reply) {
    return IsLost(span, reply.heldUntil, reply.heldFailed.get());
  }
  void Sweep();

  FrontLimits limits_;
  PeerLimits peers_;
  Responder responder_;
  RefusalLog refusals_;
  std::string refusalBody_;
  int listenFd_ = -1;
  int epollFd_ = -1;                           // the listening socket and the wake-up
  std::vector<std::unique_ptr<Worker>> workers_;
  int wakeFd_ = -1;
  std::atomic<bool> running_{false};
  std::atomic<bool> stopping_{false};
  std::mutex sweepMutex_;                           // held by the worker sweeping; then what follows
  std::atomic<std::int64_t> lastSweep_{0};          // Clock ticks of the last sweep
  Clock::time_point roomReported_;                  // when the closes of a crowd were last logged
  std::atomic<std::int64_t> acceptPausedUntil_{0};  // Clock ticks; 0: accepting
  std::atomic<std::uint64_t> nextId_{1};
  std::function<std::uint64_t()> holdMark_;
  std::function<LostSpan()> lostMark_;
  std::function<Clock::time_point()> clock_;

  // Every event looks its connection up, on every worker: they share the list's lock.
  std::shared_mutex connsMutex_;
  std::unordered_map<std::uint64_t, ConnPtr> conns_;  // the open connections

  std::mutex mutex_;  // the front's lock: what follows
  std::vector<Held> held_;  // replies waiting for the hold mark
  // Dropped past maxPendingBytes since they were last logged (see Sweep).
  CloseCount slowSenders_;
  CloseCount slowReaders_;
};

}  // namespace qmserver
