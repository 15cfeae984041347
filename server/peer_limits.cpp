#include "server/peer_limits.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

namespace qmserver {

std::string PeerAddressKey(const std::string& address) {
  in6_addr a6{};
  if (address.find(':') == std::string::npos || inet_pton(AF_INET6, address.c_str(), &a6) != 1) return address;
  char text[INET6_ADDRSTRLEN] = "";
  if (IN6_IS_ADDR_V4MAPPED(&a6)) {
    in_addr a4{};
    std::memcpy(&a4, a6.s6_addr + 12, sizeof a4);
    return inet_ntop(AF_INET, &a4, text, sizeof text) ? std::string(text) : address;
  }
  std::memset(a6.s6_addr + 8, 0, 8);
  return inet_ntop(AF_INET6, &a6, text, sizeof text) ? std::string(text) + "/64" : address;
}

PeerLimits::PeerLimits(const FrontLimits& limits) : limits_(limits), maxConnections_(limits.maxConnections) {}

void PeerLimits::LowerMaxConnections(int most) {
  std::lock_guard lock(mutex_);
  maxConnections_ = std::min(maxConnections_, most);
}

int PeerLimits::maxConnections() const {
  std::lock_guard lock(mutex_);
  return maxConnections_;
}

// Room for a new connection is made by what each has done rather than by whose it is: a crowd
// spread over as many addresses as it has connections looks, address by address, like the players.
// First one past its last reply; then, whatever it is doing (sending a request, or reading its reply
// slowly), the one whose exchange has gone on longest without finishing: a slow crowd never
// finishes, a slow reader has held its slot since it asked, a player reading a reply asked moments
// ago, and a connection that has just arrived, the newest of all, has its moment to send its
// request. Only then a player waiting between calls, the one answered longest ago. A request being
// answered is kept.
PeerLimits::Admission PeerLimits::Admit(Id id, const std::string& key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (auto a = perAddress_.find(key); a != perAddress_.end() && a->second >= limits_.maxConnectionsPerAddress) {
    return {};
  }
  Admission admission;
  if (static_cast<int>(peers_.size()) >= maxConnections_) {
    for (const Ranking* tier : {&lingering_, &unfinished_, &answered_}) {
      if (tier->empty()) continue;
      admission.makeRoom = tier->begin()->second;
      break;
    }
    if (admission.makeRoom == 0) return {};
    Forget(peers_.find(admission.makeRoom));
  }
  admission.admitted = true;
  Peer& p = peers_[id];
  p.key = key;
  p.since = now;
  p.lastDone = now;
  ++perAddress_[key];
  Rank(id, p, now);
  return admission;
}

void PeerLimits::Closed(Id id) {
  std::lock_guard lock(mutex_);
  Forget(peers_.find(id));
}

void PeerLimits::Forget(std::unordered_map<Id, Peer>::iterator it) {
  if (it == peers_.end()) return;
  Unrank(it->first, it->second);
  pending_ -= it->second.held;
  if (auto a = perAddress_.find(it->second.key); a != perAddress_.end() && --a->second <= 0) perAddress_.erase(a);
  peers_.erase(it);
}

void PeerLimits::Enter(Id id, Phase phase, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = peers_.find(id);
  if (it == peers_.end()) return;
  Peer& p = it->second;
  if (phase == Phase::Busy) ++p.served;
  if (phase == Phase::Reply) p.lastTaken = now;
  if (phase == Phase::Waiting && p.phase != Phase::Waiting) {
    p.lastDone = now;
    p.lastTaken = now;
  }
  p.phase = phase;
  Rank(id, p, now);
}

PeerLimits::Clock::time_point PeerLimits::BeginRequest(Id id, std::size_t bytes, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = peers_.find(id);
  if (it == peers_.end()) return now;
  Peer& p = it->second;
  p.phase = Phase::Request;
  p.since = now;
  p.lastByte = now;
  p.requestBytes = bytes;
  Rank(id, p, now);
  return RequestDeadline(p);
}

PeerLimits::Clock::time_point PeerLimits::RequestBytes(Id id, std::size_t bytes, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = peers_.find(id);
  if (it == peers_.end()) return now;
  Peer& p = it->second;
  p.requestBytes += bytes;
  p.lastByte = now;
  return RequestDeadline(p);
}

PeerLimits::Clock::time_point PeerLimits::RequestDeadline(const Peer& p) const {
  const std::chrono::milliseconds grace(limits_.requestDeadlineMs);
  const auto earned = std::chrono::milliseconds(
      limits_.minRequestBytesPerSecond > 0 ? p.requestBytes * 1000 / static_cast<std::size_t>(limits_.minRequestBytesPerSecond)
                                           : 0);
  return std::min(p.lastByte + grace, p.since + grace + earned);
}

void PeerLimits::Took(Id id, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (auto it = peers_.find(id); it != peers_.end()) it->second.lastTaken = now;
}

bool PeerLimits::ReaderStopped(Id id, Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  auto it = peers_.find(id);
  return it != peers_.end() && now - it->second.lastTaken >= std::chrono::milliseconds(limits_.readerPauseMs);
}

void PeerLimits::Holds(Id id, std::size_t bytes) {
  std::lock_guard lock(mutex_);
  auto it = peers_.find(id);
  if (it == peers_.end()) return;
  pending_ = pending_ - it->second.held + bytes;
  it->second.held = bytes;
}

std::size_t PeerLimits::pendingBytes() const {
  std::lock_guard lock(mutex_);
  return pending_;
}

std::vector<PeerLimits::Id> PeerLimits::OverBound() const {
  std::lock_guard lock(mutex_);
  std::vector<Id> drop;
  if (pending_ <= limits_.maxPendingBytes) return drop;
  std::vector<std::pair<Clock::time_point, Id>> readers;
  for (const auto& [id, p] : peers_) {
    if (p.held > 0 && p.phase != Phase::Busy) readers.emplace_back(p.lastTaken, id);
  }
  std::sort(readers.begin(), readers.end());
  std::size_t pending = pending_;
  for (const auto& [since, id] : readers) {
    if (pending <= limits_.maxPendingBytes) break;
    drop.push_back(id);
    pending -= peers_.at(id).held;
  }
  return drop;
}

void PeerLimits::Unrank(Id id, Peer& p) {
  switch (p.tier) {
    case Peer::Tier::Lingering: lingering_.erase({p.rankedAt, id}); break;
    case Peer::Tier::Unfinished: unfinished_.erase({p.rankedAt, id}); break;
    case Peer::Tier::Answered: answered_.erase({p.rankedAt, id}); break;
    case Peer::Tier::None: break;
  }
  p.tier = Peer::Tier::None;
}

void PeerLimits::Rank(Id id, Peer& p, Clock::time_point now) {
  const Peer::Tier was = p.tier;
  const auto wasAt = p.rankedAt;
  Unrank(id, p);
  switch (p.phase) {
    case Phase::Busy: return;
    case Phase::Linger:
      // By when it began to linger, which a later change of nothing else moves.
      p.tier = Peer::Tier::Lingering;
      p.rankedAt = was == Peer::Tier::Lingering ? wasAt : now;
      lingering_.insert({p.rankedAt, id});
      return;
    case Phase::Waiting:
      if (p.served > 0) {
        p.tier = Peer::Tier::Answered;
        p.rankedAt = p.lastDone;
        answered_.insert({p.rankedAt, id});
        return;
      }
      [[fallthrough]];
    case Phase::Request:
    case Phase::Reply:
      p.tier = Peer::Tier::Unfinished;
      p.rankedAt = p.since;
      unfinished_.insert({p.rankedAt, id});
      return;
  }
}

}  // namespace qmserver
