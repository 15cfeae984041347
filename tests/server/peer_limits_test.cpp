#include <gtest/gtest.h>

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <memory>
#include <optional>
#include <map>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/peer_limits.h"
#include "server_fixture.h"
#include "support/loopback_http_server.h"

namespace {

using nlohmann::json;
using qmtest::RawConnection;
using qmtest::ServerFixture;
using qmtest::StatusOf;

std::string TimeRequest(const ServerFixture& fx) {
  std::string body = json{{"secret", ""}}.dump();
  return "POST " + fx.Path("get_current_time") +
         " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Stores a save of 240 KiB (or `bytes`) for the player `identity` names and gives the raw request
// that reads it back ("" if the upload was refused): a reply too large for the kernel to take at once.
std::string StoreALargeSave(ServerFixture& fx, const json& identity, std::size_t bytes = 240 * 1024) {
  json save = identity;
  save["base_geme_data"] = {{"version", 1}, {"blob", std::string(bytes, 'a')}};
  if (fx.Post("update_base_game_data", save)["code"] != 0) return "";
  return fx.SealedRequest("get_base_game_data", identity);
}

// A server of `maxConnections` that keeps idle players for long and makes a large reply wait on
// its reader.
std::unique_ptr<ServerFixture> SlowReadersServer(int maxConnections) {
  return std::make_unique<ServerFixture>(ServerFixture::kKey, [maxConnections](qmserver::ServerOptions& o) {
    o.maxConnections = maxConnections;
    o.keepAliveIdleMs = 30000;
    o.socketSendBuffer = 16 * 1024;
  });
}

// Whole seconds since `start`: a line a second is at most this and one.
int SecondsSince(std::chrono::steady_clock::time_point start) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count());
}

// When a request sent as `pieces` (milliseconds after its first byte, bytes) is judged late, on the
// limits' own clock; nullopt if it arrives whole in time.
std::optional<int> LateAfterMs(const std::vector<std::pair<int, std::size_t>>& pieces) {
  qmserver::FrontLimits limits;
  limits.requestDeadlineMs = 5000;
  limits.minRequestBytesPerSecond = 256;
  qmserver::PeerLimits peers(limits);
  const auto start = qmserver::PeerLimits::Clock::time_point() + std::chrono::hours(1);
  const auto at = [&](int ms) { return start + std::chrono::milliseconds(ms); };
  EXPECT_TRUE(peers.Admit(7, "127.0.0.1", start).admitted);
  auto deadline = peers.BeginRequest(7, pieces.front().second, at(pieces.front().first));
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    if (at(pieces[i].first) >= deadline) {
      return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - start).count());
    }
    deadline = peers.RequestBytes(7, pieces[i].second, at(pieces[i].first));
  }
  return std::nullopt;
}

// `bytes` every `everyMs` from `fromMs` on, for `forMs`.
void Trickle(std::vector<std::pair<int, std::size_t>>& pieces, int fromMs, int forMs, int everyMs, std::size_t bytes) {
  for (int t = fromMs; t < fromMs + forMs; t += everyMs) pieces.emplace_back(t, bytes);
}

// A sender is judged by what it sent lately: most of a body at once buys the deadline's span and
// no more, so trickling the rest ends it within seconds, while an honest upload just above the
// rate arrives however long it takes and whatever its pieces.
TEST(PeerLimits, ASenderIsJudgedByWhatItSentLately) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::size_t>> pieces;
    std::optional<int> lateBefore;  // ms after the first byte; nullopt: never late
  };
  std::vector<Case> cases;
  {
    Case burst{"999,000 bytes at once, then a byte every 2.5 s", {{0, 999000}}, 8000};
    Trickle(burst.pieces, 2500, 3600 * 1000, 2500, 1);
    cases.push_back(std::move(burst));
  }
  {
    Case honest{"270 B/s in 27-byte pieces for ten minutes", {{0, 200}}, std::nullopt};
    Trickle(honest.pieces, 100, 600 * 1000, 100, 27);
    cases.push_back(std::move(honest));
  }
  {
    Case lumpy{"300 B/s sent 1,200 bytes every 4 s", {{0, 200}}, std::nullopt};
    Trickle(lumpy.pieces, 4000, 600 * 1000, 4000, 1200);
    cases.push_back(std::move(lumpy));
  }
  {
    Case slowStart{"a head, then nothing for 4.9 s, then 300 B/s", {{0, 200}}, std::nullopt};
    Trickle(slowStart.pieces, 4900, 60 * 1000, 1000, 300);
    cases.push_back(std::move(slowStart));
  }
  {
    Case below{"200 B/s from the start", {{0, 200}}, 30000};
    Trickle(below.pieces, 1000, 600 * 1000, 1000, 200);
    cases.push_back(std::move(below));
  }
  {
    Case pause{"fast for a minute, then a pause of the deadline", {}, 66000};
    Trickle(pause.pieces, 0, 60 * 1000, 100, 1000);
    pause.pieces.emplace_back(66000, 1000);
    cases.push_back(std::move(pause));
  }
  for (const Case& c : cases) {
    const std::optional<int> late = LateAfterMs(c.pieces);
    if (!c.lateBefore) {
      EXPECT_FALSE(late) << c.what << ": late after " << late.value_or(0) << " ms";
    } else {
      ASSERT_TRUE(late) << c.what << ": never late";
      EXPECT_LE(*late, *c.lateBefore) << c.what;
    }
  }
}

// A full server that a crowd keeps filling (each connection sends a head at once and then a byte now
// and then, and is opened again from its address as soon as it is closed, turning the server over
// faster than the uploads send their pieces) makes room from the crowd: honest uploads that send
// their heads, as long as the crowd's, and their bodies at their own slow pace, are never named, on
// the limits' own clock.
TEST(PeerLimits, UploadsKeepingTheirPaceOutlastAChurningCrowd) {
  qmserver::FrontLimits limits;
  limits.maxConnections = 1024;
  limits.requestDeadlineMs = 5000;
  limits.minRequestBytesPerSecond = 256;
  qmserver::PeerLimits peers(limits);
  using Id = qmserver::PeerLimits::Id;
  const auto start = qmserver::PeerLimits::Clock::time_point() + std::chrono::hours(1);
  const auto at = [&](int ms) { return start + std::chrono::milliseconds(ms); };
  constexpr int kCrowd = 1200, kReopenMs = 5, kUntilMs = 20000;
  constexpr std::size_t kHead = 600;
  // 300 B/s and 2 KB/s, a piece every 100 ms from 1 s on, the head included.
  struct Upload {
    Id id;
    std::size_t piece;
    std::size_t sent = 0;
    bool named = false;
  };
  std::vector<Upload> uploads{{1, 30}, {2, 200}};
  // What the crowd does at each millisecond: open a connection from one of its addresses (~slot) or
  // send a byte on one (id).
  constexpr Id kSlot = Id{1} << 40;
  std::vector<std::vector<Id>> due(kUntilMs + 1);
  for (int i = 0; i < kCrowd; ++i) due[i / 12].push_back(kSlot + i);
  Id next = 100;
  int crowdClosed = 0;
  std::map<Id, Id> open;  // the crowd's connections, and the slot of each
  std::vector<std::string> named;
  for (int t = 0; t <= kUntilMs; ++t) {
    const auto admit = [&](Id id, const std::string& from) {
      const auto admission = peers.Admit(id, from, at(t));
      EXPECT_TRUE(admission.admitted);
      if (admission.makeRoom == 0) return;
      if (auto closed = open.find(admission.makeRoom); closed != open.end()) {
        ++crowdClosed;
        if (t + kReopenMs <= kUntilMs) due[t + kReopenMs].push_back(closed->second);
        open.erase(closed);
      } else {
        named.push_back("upload " + std::to_string(admission.makeRoom) + " at " + std::to_string(t) + " ms");
        uploads[admission.makeRoom - 1].named = true;
      }
    };
    for (Id id : due[t]) {
      if (id < kSlot) {
        if (open.contains(id)) peers.RequestBytes(id, 1, at(t));
        if (open.contains(id) && t + 1000 <= kUntilMs) due[t + 1000].push_back(id);
        continue;
      }
      const Id crowd = next++;
      const int slot = static_cast<int>(id - kSlot);
      admit(crowd, "10.0." + std::to_string(slot / 250) + "." + std::to_string(slot % 250));
      open.emplace(crowd, id);
      peers.BeginRequest(crowd, kHead, at(t));
      if (t + 1000 <= kUntilMs) due[t + 1000].push_back(crowd);
    }
    if (t < 1000 || t % 100 != 0) continue;
    for (Upload& u : uploads) {
      if (u.named) continue;
      if (u.sent == 0) admit(u.id, "10.1.0." + std::to_string(u.id));
      const auto late = u.sent == 0 ? peers.BeginRequest(u.id, u.piece, at(t)) : peers.RequestBytes(u.id, u.piece, at(t));
      EXPECT_GT(late - at(t), std::chrono::milliseconds(100)) << "upload " << u.id << " is late at " << t << " ms";
      u.sent += u.piece;
    }
  }
  EXPECT_GT(uploads[0].sent, kHead) << "the slower upload sent its head and some of its body";
  EXPECT_GT(crowdClosed, 100 * kCrowd) << "the crowd churned";
  EXPECT_TRUE(named.empty()) << named.size() << " times, the first " << named.front();
}

// Past the bound on what requests and replies hold, what goes first is what has least left of its
// own allowance: a sender that sent most of a body and then stopped, and a reader that stopped long
// ago, before an upload keeping its pace or a reader taking its reply, whatever each holds.
TEST(PeerLimits, PastTheBoundWhatHasLeastLeftOfItsAllowanceGoesFirst) {
  using Phase = qmserver::PeerLimits::Phase;
  qmserver::FrontLimits limits;
  limits.requestDeadlineMs = 5000;
  limits.minRequestBytesPerSecond = 256;
  limits.readerPauseMs = 30000;
  limits.maxPendingBytes = 700 * 1000;
  qmserver::PeerLimits peers(limits);
  const auto start = qmserver::PeerLimits::Clock::time_point() + std::chrono::hours(1);
  const auto at = [&](int ms) { return start + std::chrono::milliseconds(ms); };
  for (qmserver::PeerLimits::Id id = 1; id <= 4; ++id) ASSERT_TRUE(peers.Admit(id, "127.0.0.1", start).admitted);
  // 1: most of a body at once 4 s ago, nothing since.
  peers.BeginRequest(1, 900 * 1000, at(16000));
  peers.Holds(1, 1000 * 1000);
  // 2: an upload at 300 B/s for 20 s.
  peers.BeginRequest(2, 300, at(0));
  for (int t = 100; t <= 20000; t += 100) peers.RequestBytes(2, 30, at(t));
  peers.Holds(2, 300 * 1000);
  // 3: a reader that has taken nothing for 20 s; 4: one taking its reply.
  peers.Enter(3, Phase::Reply, at(0));
  peers.Holds(3, 300 * 1000);
  peers.Enter(4, Phase::Reply, at(0));
  peers.Took(4, at(19900));
  peers.Holds(4, 300 * 1000);
  EXPECT_EQ(peers.OverBound(at(20000)), (std::vector<qmserver::PeerLimits::Id>{1, 3}));
}

// A crowd from one address neither takes more than its share of connections nor pushes other peers
// off when the server is full: the crowd's own oldest unfinished request makes room, never a
// connection another peer has just opened.
TEST(PeerLimits, ACrowdFromOneAddressMakesRoomForOthers) {
  qmtest::ThreadSafeLogRecorder log;
  ServerFixture fx(ServerFixture::kKey, [](qmserver::ServerOptions& o) {
    o.maxConnections = 12;
    o.maxConnectionsPerAddress = 8;
    o.requestDeadlineMs = 30000;
  });
  ASSERT_TRUE(fx.ok);
  const int port = fx.server->port();
  const std::string request = TimeRequest(fx);
  std::vector<std::unique_ptr<RawConnection>> crowd, others;
  // Each begins its request once the server has read the last one's.
  auto trickle = [&](const char* from, bool admitted = true) {
    auto c = std::make_unique<RawConnection>(port, from);
    EXPECT_TRUE(c->ok() && c->Send(request.substr(0, 12)));
    if (admitted) EXPECT_TRUE(qmtest::ReadByServer(port, *c));
    return c;
  };
  for (int i = 0; i < 8; ++i) crowd.push_back(trickle("127.0.0.2"));
  // The ninth from the same address is closed at once.
  auto ninth = trickle("127.0.0.2", false);
  EXPECT_TRUE(ninth->ClosedByServer());
  for (int i = 0; i < 4; ++i) others.push_back(trickle("127.0.0.3"));
  // Full now. A player opens a connection and has not sent yet when more peers arrive.
  RawConnection player(port, "127.0.0.1");
  ASSERT_TRUE(player.ok());
  ASSERT_TRUE(qmtest::ReadByServer(port, player)) << "the player is let in";
  auto late = trickle("127.0.0.4");
  ASSERT_TRUE(player.Send(request));
  EXPECT_EQ(StatusOf(player.ReadReply()), 200);
  fx.Post("get_current_time", nullptr);
  EXPECT_EQ(fx.lastStatus, 200) << "a second player is let in too";
  // The crowd gave up its three oldest, one for each newcomer; everyone else kept theirs.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(crowd[i]->ClosedByServer()) << i;
  for (std::size_t i = 3; i < crowd.size(); ++i)
    EXPECT_FALSE(crowd[i]->ClosedByServer(std::chrono::milliseconds(50))) << i;
  for (auto& o : others) EXPECT_FALSE(o->ClosedByServer(std::chrono::milliseconds(50)));
  EXPECT_FALSE(late->ClosedByServer(std::chrono::milliseconds(50)));
}

// A crowd spread one connection to an address looks, address by address, like the players: a full
// server makes room by what each connection has done, so the peers that never sent a whole request
// go, oldest first, and players who have been answered keep their connections.
TEST(PeerLimits, AFullServerClosesTheConnectionThatHasDoneLeast) {
  qmtest::ThreadSafeLogRecorder log;
  ServerFixture fx(ServerFixture::kKey, [](qmserver::ServerOptions& o) {
    o.maxConnections = 12;
    o.requestDeadlineMs = 30000;
    o.keepAliveIdleMs = 30000;
  });
  ASSERT_TRUE(fx.ok);
  const int port = fx.server->port();
  const std::string request = TimeRequest(fx);
  auto from = [](int group, int n) { return "127.0." + std::to_string(group) + "." + std::to_string(n + 1); };
  std::vector<std::unique_ptr<RawConnection>> players, crowd, late;
  for (int i = 0; i < 9; ++i) {
    players.push_back(std::make_unique<RawConnection>(port, from(1, i).c_str()));
    ASSERT_TRUE(players.back()->Send(request));
    ASSERT_EQ(StatusOf(players.back()->ReadReply()), 200) << i;
  }
  auto trickle = [&](std::vector<std::unique_ptr<RawConnection>>& into, int group, int n) {
    into.push_back(std::make_unique<RawConnection>(port, from(group, n).c_str()));
    EXPECT_TRUE(into.back()->ok() && into.back()->Send(request.substr(0, 12)));
    EXPECT_TRUE(qmtest::ReadByServer(port, *into.back()));  // begun in this order
  };
  for (int i = 0; i < 3; ++i) trickle(crowd, 2, i);
  // Full now; each newcomer of the crowd pushes off the crowd's oldest.
  for (int i = 0; i < 3; ++i) trickle(late, 3, i);
  for (std::size_t i = 0; i < crowd.size(); ++i) EXPECT_TRUE(crowd[i]->ClosedByServer()) << i;
  for (std::size_t i = 0; i < late.size(); ++i)
    EXPECT_FALSE(late[i]->ClosedByServer(std::chrono::milliseconds(50))) << i;
  for (std::size_t i = 0; i < players.size(); ++i) {
    ASSERT_TRUE(players[i]->Send(request)) << i;
    EXPECT_EQ(StatusOf(players[i]->ReadReply()), 200) << "player " << i << " kept its connection";
  }
}

// A full server that a crowd keeps filling, each newcomer sending a head and waiting, closes the
// crowd's own rather than uploads that keep their pace: two uploads send heads as long as the crowd's
// a piece at a time, one after each newcomer, and are answered, and the closes are logged, not one
// line each. One worker, so that each piece is read before the newcomer after it.
TEST(PeerLimits, AnUploadKeepingItsPaceIsAnsweredBesideACrowdThatSendsHeads) {
  qmtest::ThreadSafeLogRecorder log;
  const auto start = std::chrono::steady_clock::now();
  ServerFixture fx(ServerFixture::kKey, [](qmserver::ServerOptions& o) {
    o.maxConnections = 20;
    o.requestDeadlineMs = 60000;
    o.minRequestBytesPerSecond = 1;  // nobody is late here, however busy the machine
    o.keepAliveIdleMs = 60000;
    o.threads = 1;
  });
  ASSERT_TRUE(fx.ok);
  const int port = fx.server->port();
  const std::string body = R"({"secret":""}  )";
  const std::string head = "POST " + fx.Path("get_current_time") + " HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\n" +
                           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  constexpr auto kWait = std::chrono::milliseconds(10000);
  constexpr std::size_t kPiece = 2;
  std::vector<std::unique_ptr<RawConnection>> uploads, crowd;
  for (int i = 0; i < 2; ++i) {
    uploads.push_back(std::make_unique<RawConnection>(port, ("127.0.1." + std::to_string(i + 1)).c_str()));
    uploads.back()->SendAtOnce();
    ASSERT_TRUE(uploads.back()->Send(head.substr(0, kPiece)));
  }
  // The crowd comes one at a time, each seen whole by the server (it asks for the body) before the
  // next, and each upload sends a piece of its head meanwhile.
  std::size_t sent = kPiece;
  for (int i = 0; sent < head.size(); ++i, sent += kPiece) {
    crowd.push_back(std::make_unique<RawConnection>(port, "127.0.0.2"));
    ASSERT_TRUE(crowd.back()->Send(head));
    ASSERT_EQ(StatusOf(crowd.back()->ReadReply(kWait)), 100) << "crowd " << i;
    for (auto& u : uploads) ASSERT_TRUE(u->Send(head.substr(sent, kPiece))) << "the crowd's " << i;
  }
  ASSERT_GT(crowd.size(), 40u) << "the crowd churned";
  for (std::size_t i = 0; i < uploads.size(); ++i) {
    ASSERT_EQ(StatusOf(uploads[i]->ReadReply(kWait)), 100) << i;
    ASSERT_TRUE(uploads[i]->Send(body)) << i;
    EXPECT_EQ(StatusOf(uploads[i]->ReadReply(kWait)), 200) << "upload " << i;
  }
  // The crowd's oldest made the room.
  EXPECT_TRUE(crowd.front()->ClosedByServer());
  EXPECT_FALSE(crowd.back()->ClosedByServer(std::chrono::milliseconds(50)));
  EXPECT_TRUE(qmtest::PollUntil([&] { return log.Contains("closed to make room"); }, [] {}));
  const int lines = log.CountContaining("closed to make room");
  EXPECT_LE(lines, 1 + SecondsSince(start)) << "one line a second, not one a close (" << crowd.size() << " came)";
}

// A reader that takes its reply slowly has held its slot since it asked, while an idle player was
// answered moments ago: a full server closes the readers, and keeps the players.
TEST(PeerLimits, AFullServerClosesSlowReadersBeforeAnsweredPlayers) {
  auto server = SlowReadersServer(12);
  ServerFixture& fx = *server;
  ASSERT_TRUE(fx.ok);
  const int port = fx.server->port();
  const std::string read = StoreALargeSave(fx, ServerFixture::Identity(fx.NewGuest()));
  ASSERT_FALSE(read.empty());
  const std::string request = TimeRequest(fx);
  auto from = [](int group, int n) { return "127.0." + std::to_string(group) + "." + std::to_string(n + 1); };
  std::vector<std::unique_ptr<RawConnection>> readers, players, late;
  for (int i = 0; i < 4; ++i) {
    readers.push_back(std::make_unique<RawConnection>(port, from(5, i).c_str(), 4096));
    ASSERT_TRUE(readers.back()->Send(read));
    ASSERT_EQ(StatusOf(readers.back()->ReadReply()), 200) << "reader " << i << " has its reply under way";
  }
  for (int i = 0; i < 8; ++i) {
    players.push_back(std::make_unique<RawConnection>(port, from(1, i).c_str()));
    ASSERT_TRUE(players.back()->Send(request));
    ASSERT_EQ(StatusOf(players.back()->ReadReply()), 200) << i;
  }
  // Full now; two newcomers are answered.
  for (int i = 0; i < 2; ++i) {
    late.push_back(std::make_unique<RawConnection>(port, from(3, i).c_str()));
    ASSERT_TRUE(late.back()->Send(request));
    EXPECT_EQ(StatusOf(late.back()->ReadReply()), 200) << "newcomer " << i;
  }
  for (std::size_t i = 0; i < players.size(); ++i) {
    ASSERT_TRUE(players[i]->Send(request)) << i;
    EXPECT_EQ(StatusOf(players[i]->ReadReply()), 200) << "player " << i << " kept its connection";
  }
  // Two of the readers made the room; the others read the rest of their replies (less what came
  // with the headers). Which two is the kernel's call: each reader's window opened again once it
  // read its headers, and when the server next got to send to it turns on the kernel's timers.
  const std::size_t rest = 240u * 1024 - 4096;
  int cut = 0;
  for (std::size_t i = 0; i < readers.size(); ++i)
    cut += readers[i]->ReadUntilClosed(std::chrono::milliseconds(2000)).size() < rest ? 1 : 0;
  EXPECT_EQ(cut, 2);
}

// Of players waiting between calls, a full server closes the one answered longest ago, however
// often the others were answered before: on the limits' own clock, the first answered is answered
// again last.
TEST(PeerLimits, AFullServerClosesThePlayerAnsweredLongestAgo) {
  qmserver::FrontLimits limits;
  limits.maxConnections = 3;
  qmserver::PeerLimits peers(limits);
  const auto start = qmserver::PeerLimits::Clock::time_point() + std::chrono::hours(1);
  const auto at = [&](int ms) { return start + std::chrono::milliseconds(ms); };
  for (qmserver::PeerLimits::Id id : {1, 2, 3}) {
    ASSERT_TRUE(peers.Admit(id, "127.0.0." + std::to_string(id), start).admitted);
  }
  peers.Answered(1, at(10));
  peers.Answered(2, at(20));
  peers.Answered(3, at(30));
  peers.Answered(1, at(40));
  const auto admission = peers.Admit(4, "127.0.0.4", at(50));
  EXPECT_TRUE(admission.admitted);
  EXPECT_EQ(admission.makeRoom, 2u);
}

// A player answered long ago who has just asked for a large reply and is reading it began that
// exchange after the crowd that came meanwhile: a full server closes the crowd's oldest, not the
// player, whose last whole reply is older than any of theirs.
TEST(PeerLimits, AFullServerRanksAnUnfinishedExchangeByWhenItBegan) {
  auto server = SlowReadersServer(8);
  ServerFixture& fx = *server;
  ASSERT_TRUE(fx.ok);
  const int port = fx.server->port();
  const std::string read = StoreALargeSave(fx, ServerFixture::Identity(fx.NewGuest()));
  ASSERT_FALSE(read.empty());
  const std::string request = TimeRequest(fx);
  RawConnection player(port, "127.0.1.1", 4096);
  ASSERT_TRUE(player.Send(request));
  ASSERT_EQ(StatusOf(player.ReadReply()), 200);
  std::vector<std::unique_ptr<RawConnection>> crowd;
  auto trickle = [&](int n) {
    crowd.push_back(std::make_unique<RawConnection>(port, ("127.0.2." + std::to_string(n + 1)).c_str()));
    EXPECT_TRUE(crowd.back()->ok() && crowd.back()->Send(request.substr(0, 12)));
    EXPECT_TRUE(qmtest::ReadByServer(port, *crowd.back()));  // begun in this order
  };
  for (int i = 0; i < 4; ++i) trickle(i);
  ASSERT_TRUE(player.Send(read));
  ASSERT_EQ(StatusOf(player.ReadReply()), 200) << "the player's reply is under way";
  for (int i = 4; i < 7; ++i) trickle(i);
  // Full now; a newcomer is let in.
  RawConnection newcomer(port, "127.0.3.1");
  ASSERT_TRUE(newcomer.Send(request));
  EXPECT_EQ(StatusOf(newcomer.ReadReply()), 200);
  EXPECT_TRUE(crowd[0]->ClosedByServer());
  for (std::size_t i = 1; i < crowd.size(); ++i)
    EXPECT_FALSE(crowd[i]->ClosedByServer(std::chrono::milliseconds(50))) << i;
  EXPECT_GE(player.ReadUntilClosed(std::chrono::milliseconds(2000)).size(), 240u * 1024 - 4096)
      << "the player read the rest of its reply";
}

// A connection past its last reply stays only so that its peer can read the reply: a full server
// closes it before any connection still in the middle of an exchange. The front's time stands
// still, so that the linger and the crowd's requests outlast whatever a busy machine takes over the
// steps.
TEST(PeerLimits, AFullServerClosesALingeringConnectionFirst) {
  ServerFixture fx(ServerFixture::kKey, [](qmserver::ServerOptions& o) {
    o.maxConnections = 8;
    o.frontClock = [] { return std::chrono::steady_clock::time_point() + std::chrono::hours(1); };
  });
  ASSERT_TRUE(fx.ok);
  const int port = fx.server->port();
  const std::string request = TimeRequest(fx);
  std::vector<std::unique_ptr<RawConnection>> crowd;
  for (int i = 0; i < 7; ++i) {
    crowd.push_back(std::make_unique<RawConnection>(port, ("127.0.2." + std::to_string(i + 1)).c_str()));
    ASSERT_TRUE(crowd.back()->ok() && crowd.back()->Send(request.substr(0, 12)));
  }
  // Answered and told the connection ends; its peer has read the reply and not closed yet.
  RawConnection done(port, "127.0.1.1");
  ASSERT_TRUE(done.Send(request.substr(0, request.find("\r\n") + 2) + "Connection: close\r\n" +
                        request.substr(request.find("\r\n") + 2)));
  ASSERT_EQ(StatusOf(done.ReadUntilClosed()), 200);
  // Full now; a newcomer is let in.
  RawConnection newcomer(port, "127.0.3.1");
  ASSERT_TRUE(newcomer.Send(request));
  EXPECT_EQ(StatusOf(newcomer.ReadReply()), 200);
  EXPECT_TRUE(done.ResetByServer());
  for (std::size_t i = 0; i < crowd.size(); ++i)
    EXPECT_FALSE(crowd[i]->ClosedByServer(std::chrono::milliseconds(50))) << i;
}

// A player whose lingering connection a full server closed to make room is no crowd coming back:
// its next connection, made as its connection ends after a reply, is not first in line to go, and
// a sender that has done least goes before it.
TEST(PeerLimits, APlayerWhoseLingeringConnectionMadeRoomIsNoCrowd) {
  using Id = qmserver::PeerLimits::Id;
  using Phase = qmserver::PeerLimits::Phase;
  qmserver::FrontLimits limits;
  limits.maxConnections = 2;
  qmserver::PeerLimits peers(limits);
  const auto start = qmserver::PeerLimits::Clock::time_point() + std::chrono::hours(1);
  const auto at = [&](int ms) { return start + std::chrono::milliseconds(ms); };
  const std::string player = "127.0.1.1";
  ASSERT_TRUE(peers.Admit(1, player, at(0)).admitted);
  peers.BeginRequest(1, 100, at(0));
  peers.Enter(1, Phase::Linger, at(1));
  ASSERT_TRUE(peers.Admit(2, "127.0.2.1", at(2)).admitted);
  peers.BeginRequest(2, 10, at(2));
  // The player reconnects twice, each time as its last connection lingers after its reply.
  EXPECT_EQ(peers.Admit(3, player, at(3)).makeRoom, Id{1});
  peers.Closed(1);
  peers.BeginRequest(3, 100, at(4));
  peers.Enter(3, Phase::Linger, at(5));
  EXPECT_EQ(peers.Admit(4, player, at(6)).makeRoom, Id{3});
  peers.Closed(3);
  const auto admission = peers.Admit(5, "127.0.3.1", at(7));
  EXPECT_TRUE(admission.admitted);
  EXPECT_EQ(admission.makeRoom, Id{2}) << "the player's fresh connection went first, as a crowd's would";
}

// A full server of slow readers lets a player who has just connected send its request: each reader
// that comes makes room from the readers that stopped, rather than from the newcomer, who has held
// its slot for a moment only.
TEST(PeerLimits, AFullServerOfSlowReadersLetsANewcomerSendItsRequest) {
  auto server = SlowReadersServer(8);
  ServerFixture& fx = *server;
  ASSERT_TRUE(fx.ok);
  const int port = fx.server->port();
  const std::string read = StoreALargeSave(fx, ServerFixture::Identity(fx.NewGuest()));
  ASSERT_FALSE(read.empty());
  auto from = [](int n) { return "127.0.5." + std::to_string(n + 1); };
  std::vector<std::unique_ptr<RawConnection>> readers;
  auto reader = [&](int n) {
    readers.push_back(std::make_unique<RawConnection>(port, from(n).c_str(), 4096));
    ASSERT_TRUE(readers.back()->Send(read));
    ASSERT_EQ(StatusOf(readers.back()->ReadReply()), 200) << "reader " << n << " has its reply under way";
  };
  for (int i = 0; i < 8; ++i) reader(i);
  // How many of the readers the server has reset. They all stopped taking their replies at once,
  // so which of them has gone longest without taking anything is the machine's call.
  const auto resets = [&] { return qmtest::ResetCount(readers); };
  // Full now. A player connects and a reader makes room for it.
  RawConnection player(port, "127.0.1.1");
  ASSERT_TRUE(player.ok());
  ASSERT_TRUE(qmtest::PollUntil([&] { return resets() >= 1; }, [] {}));
  // Another reader asks before the player has sent: another of the readers before it goes, not the
  // player.
  reader(8);
  EXPECT_TRUE(qmtest::PollUntil([&] { return resets() >= 2; }, [] {}));
  ASSERT_TRUE(player.Send(TimeRequest(fx)));
  EXPECT_EQ(StatusOf(player.ReadReply()), 200);
  EXPECT_EQ(resets(), 2);
  EXPECT_FALSE(readers.back()->ResetByServer(std::chrono::milliseconds(50))) << "the newest reader";
}

// `count` readers from 127.0.0.5 that send `request` in turn, each once the last one's reply has
// begun to come, and read none of it (a small receive buffer, so that the reply waits): back once
// each has been answered.
std::vector<std::unique_ptr<RawConnection>> ReadersThatStop(ServerFixture& fx, qmtest::ThreadSafeLogRecorder& log,
                                                            const std::string& request, int count) {
  std::vector<std::unique_ptr<RawConnection>> readers;
  for (int i = 0; i < count; ++i) {
    readers.push_back(std::make_unique<RawConnection>(fx.server->port(), "127.0.0.5", 4096));
    EXPECT_TRUE(readers.back()->Send(request));
    EXPECT_TRUE(readers.back()->Answered()) << i;
  }
  EXPECT_TRUE(qmtest::PollUntil(
      [&] { return log.CountContaining("get_base_game_data 200 from 127.0.0.5") == count; }, [] {}));
  return readers;
}

// Replies that their readers leave unread are bounded in all: past the bound readers that stopped
// are dropped until what waits fits, and a player who reads still gets a whole reply. Which of them
// has taken nothing for longest is the kernel's call (when a reader's window last let the server
// send turns on its acknowledgements); the order itself is PeerLimits' (see
// PastTheBoundWhatHasLeastLeftOfItsAllowanceGoesFirst).
TEST(PeerLimits, SlowReadersArePastTheBoundDropped) {
  qmtest::ThreadSafeLogRecorder log;
  ServerFixture fx(ServerFixture::kKey, [](qmserver::ServerOptions& o) {
    o.maxPendingBytes = 1 << 20;     // the upload of the save fits; a few of its replies do not
    o.socketSendBuffer = 16 * 1024;  // so that the kernel cannot take the whole of each reply
  });
  ASSERT_TRUE(fx.ok);
  auto g = fx.NewGuest();
  const std::string request = StoreALargeSave(fx, ServerFixture::Identity(g));
  ASSERT_FALSE(request.empty());
  // Every reader's reply under way before the player asks: one that started after the player's
  // would be the newer of the two, and the player the one past the bound.
  const auto readers = ReadersThatStop(fx, log, request, 16);
  EXPECT_TRUE(log.AwaitLine("slowest reader dropped"));
  // Each reply is over 240 KiB, most of it held here: the bound keeps no more than four of them.
  EXPECT_TRUE(qmtest::PollUntil([&] { return qmtest::ResetCount(readers) >= 12; }, [] {}, 120.0))
      << qmtest::ResetCount(readers) << " of 16 reset";
  auto reply = fx.Post("get_base_game_data", ServerFixture::Identity(g));
  EXPECT_EQ(reply["data"]["blob"].get<std::string>().size(), 240u * 1024);
}

// How many closes the summary lines holding `fragment` count in all ("... (3 connections this second)").
int ClosesCounted(const qmtest::ThreadSafeLogRecorder& log, std::string_view fragment) {
  int closes = 0;
  for (const std::string& line : log.Lines()) {
    if (line.find(fragment) == std::string::npos) continue;
    const std::size_t open = line.rfind('(');
    closes += open == std::string::npos ? 0 : std::atoi(line.c_str() + open + 1);
  }
  return closes;
}

// A crowd of readers that never read, past the bound, is logged a line a second with the count and
// the first address, not a line for each reader dropped.
TEST(PeerLimits, DropsPastTheBoundAreLoggedALineASecond) {
  qmtest::ThreadSafeLogRecorder log;
  const auto start = std::chrono::steady_clock::now();
  ServerFixture fx(ServerFixture::kKey, [](qmserver::ServerOptions& o) {
    o.maxPendingBytes = 1 << 20;
    o.socketSendBuffer = 16 * 1024;
  });
  ASSERT_TRUE(fx.ok);
  const std::string request = StoreALargeSave(fx, ServerFixture::Identity(fx.NewGuest()));
  ASSERT_FALSE(request.empty());
  const auto readers = ReadersThatStop(fx, log, request, 40);
  ASSERT_TRUE(qmtest::PollUntil([&] { return qmtest::ResetCount(readers) > 20; }, [] {}, 120.0))
      << qmtest::ResetCount(readers) << " of 40 reset";
  const int reset = qmtest::ResetCount(readers);
  constexpr std::string_view kDropped = "slowest reader dropped";
  EXPECT_TRUE(qmtest::PollUntil([&] { return ClosesCounted(log, kDropped) >= reset; }, [] {}))
      << ClosesCounted(log, kDropped) << " counted of " << reset;
  const int lines = log.CountContaining(kDropped);
  EXPECT_LE(lines, 1 + SecondsSince(start)) << "a line a second, not one a reader (" << reset << " readers)";
  for (const std::string& line : log.Lines()) {
    if (line.find(kDropped) != std::string::npos) EXPECT_NE(line.find("127.0.0.5"), std::string::npos) << line;
  }
}

// A reply held in memory, like a file, leaves at most the bounded send buffer in the kernel for a
// reader that does not read: the kernel's own buffer grows with what it is given, and a crowd that
// asks for large saves and never reads filled the system's TCP memory.
TEST(PeerLimits, AReaderThatStopsLeavesTheKernelTheBoundedSendBuffer) {
  constexpr int kSendBuffer = 16 * 1024;
  ServerFixture fx(ServerFixture::kKey, [](qmserver::ServerOptions& o) { o.socketSendBuffer = kSendBuffer; });
  ASSERT_TRUE(fx.ok);
  const std::string request = StoreALargeSave(fx, ServerFixture::Identity(fx.NewGuest()));
  ASSERT_FALSE(request.empty());
  RawConnection reader(fx.server->port(), nullptr, 4096);
  ASSERT_TRUE(reader.Send(request));
  ASSERT_EQ(StatusOf(reader.ReadReply()), 200);
  const int server = qmtest::ServerSocketOf(fx.server->port(), reader.LocalPort());
  ASSERT_GE(server, 0);
  // What the kernel holds for the reader once the server's sends stop being taken: the most is
  // twice the buffer asked for (the kernel doubles it for its bookkeeping), far short of the reply.
  int queued = 0, last = -1;
  while (queued != last) {
    last = queued;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_EQ(ioctl(server, SIOCOUTQ, &queued), 0);
    EXPECT_LE(queued, 2 * kSendBuffer);
  }
}

// A reply the kernel took whole and the peer has stopped reading: when the server lets the
// connection go (here past the pause a reader may make) it is reset, so the kernel frees the bytes
// at once instead of keeping an orphaned socket to trickle them on; a reader still taking its reply
// keeps it.
TEST(PeerLimits, AConnectionLetGoWithBytesUnsentIsReset) {
  ServerFixture fx(ServerFixture::kKey, [](qmserver::ServerOptions& o) {
    o.keepAliveIdleMs = 200;
    o.readerPauseMs = 1000;
  });
  ASSERT_TRUE(fx.ok);
  // Small enough for the kernel to take whole at once.
  const std::string request = StoreALargeSave(fx, ServerFixture::Identity(fx.NewGuest()), 40 * 1024);
  ASSERT_FALSE(request.empty());
  RawConnection reader(fx.server->port());
  ASSERT_TRUE(reader.Send(request));
  const std::size_t whole = reader.ReadUntilClosed(std::chrono::milliseconds(1000)).size();
  ASSERT_GT(whole, 40u * 1024);
  RawConnection stopped(fx.server->port(), nullptr, 4096), slow(fx.server->port(), nullptr, 4096);
  ASSERT_TRUE(stopped.Send(request));
  ASSERT_TRUE(slow.Send(request));
  EXPECT_EQ(slow.ReadSlowly(whole, 2048, std::chrono::milliseconds(100)).size(), whole) << "the slow reader's reply";
  EXPECT_TRUE(stopped.ResetByServer()) << "the reader that stopped";
}

// An honest reader on a poor link may stop for a while (up to the game's own request time-out):
// one whose reply the kernel holds whole keeps it over a pause of some seconds, and one taking its
// reply more slowly than the kernel makes room for more is seen taking it, not only when the
// server's send goes on.
TEST(PeerLimits, AReaderThatPausesOrCreepsKeepsItsReply) {
  ServerFixture fx(ServerFixture::kKey, [](qmserver::ServerOptions& o) { o.keepAliveIdleMs = 200; });
  ASSERT_TRUE(fx.ok);
  const auto identity = ServerFixture::Identity(fx.NewGuest());
  // A reply small enough for the kernel to take whole at once; then one it cannot.
  const std::string small = StoreALargeSave(fx, identity, 40 * 1024);
  ASSERT_FALSE(small.empty());
  ServerFixture creepFx(ServerFixture::kKey, [](qmserver::ServerOptions& o) { o.readerPauseMs = 1500; });
  ASSERT_TRUE(creepFx.ok);
  const std::string large = StoreALargeSave(creepFx, ServerFixture::Identity(creepFx.NewGuest()));
  ASSERT_FALSE(large.empty());
  // Both servers up before the pause begins: starting one takes as long as the machine makes it,
  // and a pause that long is one the server rightly ends.
  RawConnection paused(fx.server->port(), nullptr, 4096);
  ASSERT_TRUE(paused.Send(small));
  RawConnection creeping(creepFx.server->port(), nullptr, 4096);
  ASSERT_TRUE(creeping.Send(large));
  std::thread creep([&] {
    // 10 KB/s for three seconds: the kernel's room for more comes only after some 64 KB are taken.
    EXPECT_EQ(creeping.ReadSlowly(30 * 1024, 512, std::chrono::milliseconds(50)).size(), 30u * 1024)
        << "the creeping reader was dropped";
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  // The server closes it once it has taken the whole reply and idled (the wait is for that).
  EXPECT_GT(paused.ReadUntilClosed(std::chrono::milliseconds(10000)).size(), 40u * 1024) << "the paused reader's reply";
  creep.join();
}

// A reader is judged by what it took between two looks at what the kernel holds for it: the first
// look cannot tell, and a reader taking its reply is not reset for the time before anyone looked
// (here the pause allowed is shorter than that time, as any pause is once a busy machine makes the
// first look late enough).
TEST(PeerLimits, AReaderIsJudgedBetweenTwoLooksAtWhatItTook) {
  ServerFixture fx(ServerFixture::kKey, [](qmserver::ServerOptions& o) {
    o.readerPauseMs = 300;
    o.keepAliveIdleMs = 30000;
  });
  ASSERT_TRUE(fx.ok);
  // Small enough for the kernel to take whole at once: only the looks see it taken.
  const std::string request = StoreALargeSave(fx, ServerFixture::Identity(fx.NewGuest()), 40 * 1024);
  ASSERT_FALSE(request.empty());
  RawConnection reader(fx.server->port(), nullptr, 4096);
  ASSERT_TRUE(reader.Send(request));
  const std::string head = reader.ReadReply(std::chrono::milliseconds(10000));
  const std::size_t length = head.find("Content-Length: ");
  ASSERT_NE(length, std::string::npos) << head;
  const std::size_t rest = std::stoul(head.substr(length + 16)) - (head.size() - head.find("\r\n\r\n") - 4);
  // Some 55 KB at 20 KB/s: about three seconds, past a look or two.
  EXPECT_EQ(reader.ReadSlowly(rest, 1024, std::chrono::milliseconds(50)).size(), rest) << "the reader was reset";
}

// What the kernel holds for readers that do not read counts towards the bound on replies waiting
// as the server's own buffers do: past it, readers that have taken nothing are reset, though the
// server holds nothing for them, until what the rest leave in the kernel fits.
TEST(PeerLimits, WhatTheKernelHoldsForReadersCountsTowardsTheBound) {
  qmtest::ThreadSafeLogRecorder log;
  ServerFixture fx(ServerFixture::kKey, [](qmserver::ServerOptions& o) {
    o.maxPendingBytes = 256 * 1024;
    o.keepAliveIdleMs = 30000;
  });
  ASSERT_TRUE(fx.ok);
  const std::string request = StoreALargeSave(fx, ServerFixture::Identity(fx.NewGuest()), 40 * 1024);
  ASSERT_FALSE(request.empty());
  const auto readers = ReadersThatStop(fx, log, request, 12);
  EXPECT_TRUE(log.AwaitLine("slowest reader dropped"));
  // Each leaves some 50 KB in the kernel: the bound keeps four or five of the twelve.
  EXPECT_TRUE(qmtest::PollUntil([&] { return qmtest::ResetCount(readers) >= 6; }, [] {}, 120.0))
      << qmtest::ResetCount(readers) << " of 12 reset";
  EXPECT_LE(qmtest::ResetCount(readers), 9) << "past the bound only";
}
}  // namespace
