#include "server/peer_limits.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace qmserver {

namespace {

// What is left of an allowance of `allowedMs` that runs out at `until`, as a share of it.
double AllowanceLeft(PeerLimits::Clock::time_point until, PeerLimits::Clock::time_point now, int allowedMs) {
  const double left = std::chrono::duration<double, std::milli>(until - now).count();
  return allowedMs > 0 ? std::clamp(left / allowedMs, 0.0, 1.0) : 0.0;
}

}  // namespace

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
// First one past its last reply; then one not yet answered that came back from an address closed to
// make room moments before: a crowd reopened as fast as it is closed turns the server over faster
// than a slow upload sends its pieces, and the time earned alone would then close the upload between
// two of them. Then, whatever it is doing (sending a request, or reading its reply slowly), the one
// with least left of its own allowance, oldest first among equals: a sender is as far from late as
// the time it has earned by its bytes lately, so a crowd that sends a head and then a byte now and
// then gives way before an upload keeping its pace, however slow and whatever its head, and a reader
// that stopped before one taking its reply. A connection that has just arrived has its moment (the
// request deadline) to send its request, and then one waiting between calls, the one answered
// longest ago. A request being answered is kept.
PeerLimits::Admission PeerLimits::Admit(Id id, const std::string& key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (auto a = perAddress_.find(key); a != perAddress_.end() && a->second >= limits_.maxConnectionsPerAddress) {
    return {};
  }
  Admission admission;
  const std::chrono::milliseconds moment(limits_.requestDeadlineMs);
  const auto made = roomMadeAt_.find(key);
  const bool returning = made != roomMadeAt_.end() && made->second + moment > now;
  if (static_cast<int>(peers_.size()) >= maxConnections_) {
    // Those that had their moment and sent nothing join the unfinished, first in line.
    while (!arriving_.empty() && std::get<1>(*arriving_.begin()) + moment <= now) {
      const Id late = std::get<2>(*arriving_.begin());
      Rank(late, peers_.at(late), now);
    }
    for (const Ranking* tier : {&lingering_, &returning_}) {
      if (admission.makeRoom == 0 && !tier->empty()) admission.makeRoom = std::get<2>(*tier->begin());
    }
    if (admission.makeRoom == 0) admission.makeRoom = LeastLeft(now);
    // Those answered again since they were ranked (see Answered) take their places first. Each is
    // ranked by a time no later than its last answer, so the first in place is the one answered
    // longest ago.
    while (!answered_.empty()) {
      const auto [until, at, first] = *answered_.begin();
      Peer& p = peers_.at(first);
      if (p.lastDone == at) break;
      Rank(first, p, now);
    }
    for (const Ranking* tier : {&arriving_, &answered_}) {
      if (admission.makeRoom == 0 && !tier->empty()) admission.makeRoom = std::get<2>(*tier->begin());
    }
    if (admission.makeRoom == 0) return {};
    auto victim = peers_.find(admission.makeRoom);
    roomMade_.Add(victim->second.key);
    // Bounded whatever the crowd's addresses: past the bound what has had its moment goes, and all
    // of it if a crowd of fresh addresses still fills it.
    if (roomMadeAt_.size() >= 4 * static_cast<std::size_t>(maxConnections_)) {
      std::erase_if(roomMadeAt_, [&](const auto& entry) { return entry.second + moment <= now; });
      if (roomMadeAt_.size() >= 2 * static_cast<std::size_t>(maxConnections_)) roomMadeAt_.clear();
    }
    // A lingering one had its reply: a player who reconnects, as a connection ends after its last
    // reply, is no crowd coming back, and its next connection waits its turn as any newcomer's.
    if (victim->second.tier != Peer::Tier::Lingering) roomMadeAt_[victim->second.key] = now;
    Forget(victim);
  }
  admission.admitted = true;
  Peer& p = peers_[id];
  p.key = key;
  p.returning = returning;
  p.since = now;
  p.lastDone = now;
  ++perAddress_[key];
  Rank(id, p, now);
  return admission;
}

std::pair<int, std::string> PeerLimits::RoomMade() {
  std::lock_guard lock(mutex_);
  return roomMade_.Take();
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

void PeerLimits::Answered(Id id, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = peers_.find(id);
  if (it == peers_.end()) return;
  Peer& p = it->second;
  // One already ranked among those answered keeps its place until Admit looks: a call on its way
  // through then leaves the rankings, which every worker's calls would share, alone.
  const bool ranked = p.phase == Phase::Waiting && p.tier == Peer::Tier::Answered;
  ++p.served;
  p.lastDone = now;
  p.lastTaken = now;
  p.phase = Phase::Waiting;
  if (!ranked) Rank(id, p, now);
}

PeerLimits::Clock::time_point PeerLimits::BeginRequest(Id id, std::size_t bytes, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = peers_.find(id);
  if (it == peers_.end()) return now;
  Peer& p = it->second;
  p.phase = Phase::Request;
  p.since = now;
  p.requestBytes = 0;
  p.lateAt = now + std::chrono::milliseconds(limits_.requestDeadlineMs);
  return Progress(id, p, bytes, now);
}

PeerLimits::Clock::time_point PeerLimits::RequestBytes(Id id, std::size_t bytes, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = peers_.find(id);
  if (it == peers_.end()) return now;
  return Progress(id, it->second, bytes, now);
}

// A request earns time by its bytes, at the rate it must keep, and spends it as time passes; what it
// has in hand is capped at the deadline. So it has the deadline after its first byte at any pace,
// then only what it earned within the last deadline's span: a burst of most of a body buys the span
// once, not an hour of trickling the rest, and a pause as long as the span ends it whatever came before.
PeerLimits::Clock::time_point PeerLimits::Progress(Id id, Peer& p, std::size_t bytes, Clock::time_point now) {
  using Ms = std::chrono::milliseconds;
  const Ms span(limits_.requestDeadlineMs);
  const auto inHand = std::max(Clock::duration::zero(), p.lateAt - now);
  const auto earned = limits_.minRequestBytesPerSecond > 0
                          ? Clock::duration(Ms(std::min<std::size_t>(bytes, std::size_t{1} << 40) * 1000 /
                                               static_cast<std::size_t>(limits_.minRequestBytesPerSecond)))
                          : Clock::duration::zero();
  p.lateAt = now + std::min<Clock::duration>(span, inHand + earned);
  p.requestBytes += bytes;
  Rank(id, p, now);
  return p.lateAt;
}

void PeerLimits::Took(Id id, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = peers_.find(id);
  if (it == peers_.end()) return;
  it->second.lastTaken = now;
  if (it->second.phase == Phase::Reply) Rank(id, it->second, now);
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

// What has done least is what has least left of its own allowance: a sender of the time it has
// earned within the deadline's span, a reader of the pause it may make. A sender that trickles the
// rest of a large body goes before an upload keeping its pace, a reader that stopped before one
// taking its reply; the oldest of equals first.
std::vector<PeerLimits::Id> PeerLimits::OverBound(Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  std::vector<Id> drop;
  if (pending_ <= limits_.maxPendingBytes) return drop;
  std::vector<std::tuple<double, Clock::time_point, Id>> held;
  for (const auto& [id, p] : peers_) {
    if (p.held == 0 || p.phase == Phase::Busy) continue;
    if (p.phase == Phase::Request) {
      held.emplace_back(AllowanceLeft(p.lateAt, now, limits_.requestDeadlineMs), p.since, id);
    } else {
      held.emplace_back(
          AllowanceLeft(p.lastTaken + std::chrono::milliseconds(limits_.readerPauseMs), now, limits_.readerPauseMs),
          p.lastTaken, id);
    }
  }
  // A few go at a time, out of thousands: a heap rather than a sort of them all.
  std::make_heap(held.begin(), held.end(), std::greater<>());
  for (std::size_t pending = pending_; pending > limits_.maxPendingBytes && !held.empty();) {
    std::pop_heap(held.begin(), held.end(), std::greater<>());
    const Id id = std::get<2>(held.back());
    held.pop_back();
    drop.push_back(id);
    pending -= peers_.at(id).held;
  }
  return drop;
}

// A sender's and a reader's allowances differ in length: each ranking keeps its own order, and the
// first of each are weighed by the share of their allowance left.
PeerLimits::Id PeerLimits::LeastLeft(Clock::time_point now) const {
  if (sending_.empty() && reading_.empty()) return 0;
  if (sending_.empty()) return std::get<2>(*reading_.begin());
  if (reading_.empty()) return std::get<2>(*sending_.begin());
  const auto& [senderUntil, senderSince, sender] = *sending_.begin();
  const auto& [readerUntil, readerSince, reader] = *reading_.begin();
  const double senderLeft = AllowanceLeft(senderUntil, now, limits_.requestDeadlineMs);
  const double readerLeft = AllowanceLeft(readerUntil, now, limits_.readerPauseMs);
  if (senderLeft != readerLeft) return senderLeft < readerLeft ? sender : reader;
  return senderSince <= readerSince ? sender : reader;
}

PeerLimits::Ranking& PeerLimits::RankingOf(Peer::Tier tier) {
  switch (tier) {
    case Peer::Tier::Lingering: return lingering_;
    case Peer::Tier::Returning: return returning_;
    case Peer::Tier::Sending: return sending_;
    case Peer::Tier::Reading: return reading_;
    case Peer::Tier::Arriving: return arriving_;
    case Peer::Tier::Answered:
    case Peer::Tier::None: break;
  }
  return answered_;
}

PeerLimits::Ranking::node_type PeerLimits::Unrank(Id id, Peer& p) {
  Ranking::node_type entry;
  if (p.tier != Peer::Tier::None) entry = RankingOf(p.tier).extract({p.rankedUntil, p.rankedAt, id});
  p.tier = Peer::Tier::None;
  return entry;
}

void PeerLimits::Rank(Id id, Peer& p, Clock::time_point now) {
  const Peer::Tier was = p.tier;
  const auto wasAt = p.rankedAt;
  // Its entry is moved rather than made anew: a request on its way through allocates nothing here.
  Ranking::node_type entry = Unrank(id, p);
  p.rankedUntil = Clock::time_point();
  const std::chrono::milliseconds moment(limits_.requestDeadlineMs);
  switch (p.phase) {
    case Phase::Busy: return;
    case Phase::Linger:
      // By when it began to linger, which a later change of nothing else moves.
      p.tier = Peer::Tier::Lingering;
      p.rankedAt = was == Peer::Tier::Lingering ? wasAt : now;
      break;
    case Phase::Waiting:
      if (p.served > 0) {
        p.tier = Peer::Tier::Answered;
        p.rankedAt = p.lastDone;
        break;
      }
      // Past its moment, a sender that sent nothing in it: late since the moment ran out. One that
      // came back from an address just closed to make room has no moment.
      p.rankedAt = p.since;
      p.rankedUntil = p.since + moment;
      p.tier = p.returning ? Peer::Tier::Returning
               : p.rankedUntil > now ? Peer::Tier::Arriving
                                     : Peer::Tier::Sending;
      break;
    case Phase::Request:
      p.tier = p.returning && p.served == 0 ? Peer::Tier::Returning : Peer::Tier::Sending;
      p.rankedUntil = p.lateAt;
      p.rankedAt = p.since;
      break;
    case Phase::Reply:
      p.tier = Peer::Tier::Reading;
      p.rankedUntil = p.lastTaken + std::chrono::milliseconds(limits_.readerPauseMs);
      p.rankedAt = p.since;
      break;
  }
  Ranking& ranking = RankingOf(p.tier);
  // Mostly the latest of its ranking (answered just now).
  if (!entry) {
    ranking.emplace_hint(ranking.end(), p.rankedUntil, p.rankedAt, id);
    return;
  }
  entry.value() = {p.rankedUntil, p.rankedAt, id};
  ranking.insert(ranking.end(), std::move(entry));
}

}  // namespace qmserver
