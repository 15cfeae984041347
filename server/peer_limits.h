#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "server/front_limits.h"

namespace qmserver {

// What the per-address limits count a peer by: an IPv4 address as it stands (an IPv4-mapped IPv6
// one too), an IPv6 address by its /64 ("2001:db8:1:2::/64"), since one subscriber is handed a
// whole /64 and could otherwise be as many peers as it likes. Text that is not an address stays as it is.
std::string PeerAddressKey(const std::string& address);

// Connections closed for one cause, for a log line a second that does not grow with a crowd: how
// many, and the address of the first. Its owner's lock guards it.
class CloseCount {
 public:
  void Add(const std::string& from) {
    if (count_++ == 0) first_ = from;
  }
  // Since the last call.
  std::pair<int, std::string> Take() {
    std::pair<int, std::string> taken{count_, std::move(first_)};
    count_ = 0;
    first_.clear();
    return taken;
  }

 private:
  int count_ = 0;
  std::string first_;
};

// The front's judgement of its peers: how many it keeps (in all and per address), which one goes to
// make room, when a request being read is late, when a reader has stopped, and what replies hold
// against the bound on memory. It owns no socket: the loop tells it what each connection does and
// closes what it names. Every call takes its own lock and the time from its caller, so several loops
// may share one and a test may drive it on a clock of its own.
class PeerLimits {
 public:
  using Clock = std::chrono::steady_clock;
  using Id = std::uint64_t;
  // What a connection is doing, as far as the limits care.
  enum class Phase {
    Waiting,  // for its first request, or between requests
    Request,  // sending a request
    Busy,     // its request is being answered
    Reply,    // taking its reply
    Linger,   // past its last reply, read until its peer has read it
  };
  struct Admission {
    bool admitted = false;
    Id makeRoom = 0;  // when admitted: a connection to drop first, already let go of here (0: none)
  };

  explicit PeerLimits(const FrontLimits& limits);
  PeerLimits(const PeerLimits&) = delete;
  PeerLimits& operator=(const PeerLimits&) = delete;

  // The system allows fewer descriptors than the bound asks for.
  void LowerMaxConnections(int most);
  int maxConnections() const;

  // A new connection `id` from an address of PeerAddressKey `key`: refused when its address has its
  // share; when the server is full, the connection that has done least is named to make room (and
  // refused if none can). An admitted one counts as open until Closed.
  Admission Admit(Id id, const std::string& key, Clock::time_point now);
  void Closed(Id id);
  // How many connections were closed to make room since the last call, and the address of the
  // first of them, for a log line that does not grow with a crowd.
  std::pair<int, std::string> RoomMade();

  // The connection enters `phase` (see Phase). Waiting after a reply is when it was last answered.
  void Enter(Id id, Phase phase, Clock::time_point now);
  // A request read whole and answered at once, its reply taken whole: Busy and then Waiting in one
  // call, so that a request on its way through costs the limits one look.
  void Answered(Id id, Clock::time_point now);
  // A request begins with `bytes` of it already read, or more of it is read: when it is late if
  // nothing more comes.
  Clock::time_point BeginRequest(Id id, std::size_t bytes, Clock::time_point now);
  Clock::time_point RequestBytes(Id id, std::size_t bytes, Clock::time_point now);

  // Its reader took bytes of the reply (the server's send took more, or the kernel's queue shrank).
  void Took(Id id, Clock::time_point now);
  // Its reader has taken nothing for the pause allowed.
  bool ReaderStopped(Id id, Clock::time_point now) const;
  // What the connection holds now: its request as far as it has come and its reply, here as
  // allocated and in the kernel (see maxPendingBytes).
  void Holds(Id id, std::size_t bytes);
  // Past the bound on what is held, the connections to drop until it is kept, the one nearest to
  // being cut off by its own limit first.
  std::vector<Id> OverBound(Clock::time_point now) const;

 private:
  struct Peer {
    std::string key;
    Phase phase = Phase::Waiting;
    int served = 0;                  // whole requests taken
    Clock::time_point since;         // accepted, or the current request's first byte
    Clock::time_point lastDone;      // accepted, or the last reply sent whole
    std::size_t requestBytes = 0;    // what of the current request has come
    Clock::time_point lateAt;        // when the request being read is late if nothing more comes
    Clock::time_point lastTaken;     // the reply's start, or when its reader last took bytes
    std::size_t held = 0;            // what pending_ counts for it
    // Where Admit finds it (see Rank), and by what.
    enum class Tier { None, Lingering, Returning, Sending, Reading, Arriving, Answered } tier = Tier::None;
    bool returning = false;  // came from an address closed to make room within the request deadline
    Clock::time_point rankedUntil;  // Sending, Reading: when its own limit cuts it off
    Clock::time_point rankedAt;
  };
  // First to go first: by when its own limit cuts it off (where that counts), then oldest first.
  using Ranking = std::set<std::tuple<Clock::time_point, Clock::time_point, Id>>;
  Ranking& RankingOf(Peer::Tier tier);
  // Of the unfinished, the one with least left of its own allowance (0: none).
  Id LeastLeft(Clock::time_point now) const;

  Clock::time_point Progress(Id id, Peer& p, std::size_t bytes, Clock::time_point now);
  void Rank(Id id, Peer& p, Clock::time_point now);
  // Out of its ranking: its entry, for Rank to use again.
  Ranking::node_type Unrank(Id id, Peer& p);
  void Forget(std::unordered_map<Id, Peer>::iterator it);

  const FrontLimits limits_;
  mutable std::mutex mutex_;
  int maxConnections_;
  std::unordered_map<Id, Peer> peers_;
  std::unordered_map<std::string, int> perAddress_;  // open connections by PeerAddressKey
  // Candidates to make room, in the order they go (see Admit). Lingering: past their last reply,
  // by when that was. Unfinished, one ranking for each allowance: sending a request (or arrived a
  // while ago and sent nothing), by when it is late; reading its reply, by when its pause would
  // run out. Arriving: just arrived, by when. Answered: waiting between calls, by when the last one
  // finished.
  Ranking lingering_;
  Ranking returning_;  // not yet answered, from an address just closed to make room: by when it is late
  Ranking sending_;
  Ranking reading_;
  Ranking arriving_;
  Ranking answered_;
  CloseCount roomMade_;  // connections closed to make room since the last RoomMade
  // When a connection of each address (PeerAddressKey) was last closed to make room.
  std::unordered_map<std::string, Clock::time_point> roomMadeAt_;
  std::size_t pending_ = 0;  // what requests and replies hold for all connections (see maxPendingBytes)
};

}  // namespace qmserver
