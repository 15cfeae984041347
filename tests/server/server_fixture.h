#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string_view>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/log.h"

#include "framework/body_cipher.h"
#include "server/game_server.h"
#include "support/log_recorder.h"
#include "support/loopback_http_server.h"
#include "support/order_seed.h"
#include "support/temp_dir.h"

namespace qmtest {

// The lines of a LogRecorder without their levels, which the server tests do not look at.
class ThreadSafeLogRecorder {
 public:
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (auto& [level, line] : recorder_.Lines()) out.push_back(std::move(line));
    return out;
  }
  bool Contains(std::string_view fragment) const { return recorder_.Contains(fragment); }
  int CountContaining(std::string_view fragment) const { return recorder_.CountContaining(fragment); }
  bool AwaitLine(std::string_view fragment) const { return recorder_.AwaitLine(fragment); }
  bool AwaitLines(std::string_view fragment, int count) const { return recorder_.AwaitLines(fragment, count); }

 private:
  LogRecorder recorder_;
};

// How long a client of these tests waits for what it expects of the server (a reply, a close). No
// test judges the server by it: it only ends the wait on a server that never does it, and a reply
// that takes seconds on a crowded machine is still a reply. A test that expects nothing passes its
// own short wait.
inline constexpr std::chrono::seconds kReplyWait{120};

// A game server on a free loopback port with a fresh database and a fixed clock, plus a plain
// synchronous client that speaks the envelope.
class ServerFixture {
 public:
  static constexpr const char* kKey = "Qm7rLw2xPa9sKd4v";
  static constexpr std::int64_t kNow = 1767225600;
  static void AwaitReplies(httplib::Client& c) {
    c.set_read_timeout(kReplyWait);
    c.set_write_timeout(kReplyWait);
  }

  explicit ServerFixture(std::string key = kKey, const std::function<void(qmserver::ServerOptions&)>& tune = {}) {
    qmserver::ServerOptions o;
    o.port = 0;
    o.dbPath = (dir.Path() / "server.db").string();
    o.bodyKey = key;
    o.bodyIv = key;
    o.clock = [this] { return now.load(); };
    if (tune) tune(o);
    options = o;
    Restart();
  }
  ~ServerFixture() { server->Stop(); }

  // Stops the server (if it runs) and starts a new one on the same database.
  void Restart() {
    if (server) server->Stop();
    server.reset();
    server = std::make_unique<qmserver::GameServer>(options);
    std::string error;
    ok = server->Open(&error);
    if (ok) server->Start();
  }

  std::string Path(const std::string& endpoint) const { return "/api/quillmoor/" + endpoint; }
  // The body sealed in the envelope, as the game sends it (a null body as an empty secret).
  static std::string Envelope(const nlohmann::json& body, const std::string& key = kKey) {
    const std::string plain = body.is_null() ? "" : body.dump();
    const std::string secret = plain.empty() ? "" : *Nivra::BodyCipher::EncryptToBase64(plain, key, key);
    return nlohmann::json{{"secret", secret}}.dump();
  }
  // The call as raw bytes, its body sealed in the envelope, for a RawConnection; `headers` (whole
  // lines) go in its head.
  std::string SealedRequest(const std::string& endpoint, const nlohmann::json& body,
                            const std::string& headers = "") const {
    const std::string envelope = Envelope(body);
    return "POST " + Path(endpoint) + " HTTP/1.1\r\nHost: x\r\n" + headers +
           "Content-Length: " + std::to_string(envelope.size()) + "\r\n\r\n" + envelope;
  }

  httplib::Result PostRaw(const std::string& endpoint, const std::string& body) {
    httplib::Client c("127.0.0.1", server->port());
    AwaitReplies(c);
    return c.Post(Path(endpoint).c_str(), body, "application/json; charset=UTF-8");
  }
  // Sends json in the envelope; the reply parsed (null when it is not JSON).
  nlohmann::json Post(const std::string& endpoint, const nlohmann::json& body, const std::string& key = kKey) {
    auto res = PostRaw(endpoint, Envelope(body, key));
    lastStatus = res ? res->status : -1;
    lastText = res ? res->body : "";
    return nlohmann::json::parse(lastText, nullptr, false);
  }

  struct Guest {
    std::int64_t userId;
    std::string authorCode;
  };
  Guest NewGuest(const std::string& device = "device-1") {
    auto reply = Post("guest_login", {{"deviceId", device}});
    return {std::stoll(reply["data"]["userId"].get<std::string>()), reply["data"]["authorCode"].get<std::string>()};
  }
  static nlohmann::json Identity(const Guest& g) {
    return {{"userId", g.userId},
            {"clientId", "android_11_kvguest_googleplay_10012_quillmoor"},
            {"authorCode", g.authorCode}};
  }

  std::atomic<std::int64_t> now{kNow};
  TempDir dir;
  qmserver::ServerOptions options;
  std::unique_ptr<qmserver::GameServer> server;
  bool ok = false;
  int lastStatus = 0;
  std::string lastText;
};

// The id of a user's n-th order as SeedOrders writes it, in the game's form of an id.
inline std::string OrderId(std::int64_t userId, int n) {
  char id[40];
  std::snprintf(id, sizeof id, "%08x-%04x-4e2a-9b1f-%012d", static_cast<unsigned>(n) * 2654435761u,
                static_cast<unsigned>(userId & 0xffff), n);
  return id;
}

// The platform's id of a user's n-th order as SeedOrders writes it.
inline std::string PlatformOrder(std::int64_t userId, int n) {
  char platform[48];
  std::snprintf(platform, sizeof platform, "desktop-%016llx%016x", static_cast<unsigned long long>(userId), n);
  return platform;
}

// `count` orders of one user, the n-th made n seconds after kNow and delivered unless `open(n)`.
inline bool SeedOrders(const std::string& dbPath, std::int64_t userId, int count, const std::function<bool(int)>& open) {
  std::vector<SeededOrder> orders;
  for (int n = 0; n < count; ++n) {
    orders.push_back({OrderId(userId, n), userId, PlatformOrder(userId, n), !open(n), ServerFixture::kNow + n});
  }
  return SeedOrders(dbPath, orders);
}

// A plain TCP connection to the server on loopback, for peers that do not speak HTTP politely.
class RawConnection {
 public:
  // `from`: a loopback source address ("127.0.0.2"), so that one test can be several peers.
  explicit RawConnection(int port, const char* from = nullptr, int receiveBuffer = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ >= 0 && receiveBuffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    if (fd_ >= 0 && from) {
      sockaddr_in source{};
      source.sin_family = AF_INET;
      inet_pton(AF_INET, from, &source.sin_addr);
      if (::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof source) != 0) {
        ::close(fd_);
        fd_ = -1;
      }
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  bool ok() const { return fd_ >= 0; }
  // The connection's own port on loopback (0 when it is not connected).
  int LocalPort() const {
    sockaddr_in local{};
    socklen_t len = sizeof local;
    return fd_ >= 0 && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &len) == 0 ? ntohs(local.sin_port) : 0;
  }
  // What it sent that the server's end has yet to take in (-1: unknown).
  int Unsent() const {
    int unsent = 0;
    return ioctl(fd_, SIOCOUTQ, &unsent) == 0 ? unsent : -1;
  }
  // Ends its side of the connection (its end of stream), reading on.
  void ShutWrite() { ::shutdown(fd_, SHUT_WR); }
  // In one send whose last byte is urgent data (MSG_OOB).
  bool SendUrgent(std::string_view bytes) {
    return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_OOB) == static_cast<ssize_t>(bytes.size());
  }
  // Each Send leaves at once, however small, rather than once the last one is acknowledged.
  void SendAtOnce() {
    int yes = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
  }
  // False once the server has closed (or reset) the connection.
  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  }
  // What the server sends until it closes the connection or `wait` passes in silence.
  std::string ReadUntilClosed(std::chrono::milliseconds wait = std::chrono::milliseconds(3000)) {
    std::string out;
    while (ReadSome(out, wait)) {
    }
    return out;
  }
  // Whether the server has closed the connection (end of stream or reset) within `wait`, with
  // nothing sent before.
  bool ClosedByServer(std::chrono::milliseconds wait = kReplyWait) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
    char byte;
    return ::recv(fd_, &byte, 1, 0) <= 0;
  }
  // Whether the server has sent something, or closed, within `wait`; nothing is read.
  bool Answered(std::chrono::milliseconds wait = kReplyWait) {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(wait.count())) > 0;
  }
  // Whether the server has reset the connection within `wait`, whatever it sent before is unread.
  bool ResetByServer(std::chrono::milliseconds wait = kReplyWait) {
    pollfd p{fd_, 0, 0};
    return ::poll(&p, 1, static_cast<int>(wait.count())) > 0 && (p.revents & (POLLERR | POLLHUP)) != 0;
  }
  // Reads exactly `n` bytes (fewer on close or silence), `piece` at a time with `pause` between.
  std::string ReadSlowly(std::size_t n, std::size_t piece, std::chrono::milliseconds pause) {
    std::string out;
    std::vector<char> buf(piece);
    while (out.size() < n) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kReplyWait).count())) <= 0) break;
      ssize_t got = ::recv(fd_, buf.data(), std::min(piece, n - out.size()), 0);
      if (got <= 0) break;
      out.append(buf.data(), static_cast<std::size_t>(got));
      if (pause.count() > 0) std::this_thread::sleep_for(pause);
    }
    return out;
  }
  // One reply's status line and headers (and whatever body came with them), or "" on silence.
  std::string ReadReply(std::chrono::milliseconds wait = kReplyWait) {
    std::string out;
    while (out.find("\r\n\r\n") == std::string::npos && ReadSome(out, wait)) {
    }
    return out;
  }

 private:
  bool ReadSome(std::string& out, std::chrono::milliseconds wait) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
    char buf[4096];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) return false;
    out.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  int fd_ = -1;
};

// The server's end of a connection from `peerPort` (the server runs in this process), or -1.
inline int ServerSocketOf(int serverPort, int peerPort) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    const int fd = std::atoi(entry.path().filename().c_str());
    sockaddr_in local{}, peer{};
    socklen_t localLength = sizeof local, peerLength = sizeof peer;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) == 0 &&
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0 && local.sin_family == AF_INET &&
        ntohs(local.sin_port) == serverPort && ntohs(peer.sin_port) == peerPort) {
      return fd;
    }
  }
  return -1;
}

// What the server has yet to read of what `conn` sent: -1 until it has accepted it.
inline int UnreadByServer(int serverPort, const RawConnection& conn) {
  const int server = ServerSocketOf(serverPort, conn.LocalPort());
  int unread = 0;
  return server >= 0 && ioctl(server, SIOCINQ, &unread) == 0 ? unread : -1;
}

// Waits until the server has accepted `conn` and read all it sent, so that what the test does next
// comes after it in the server's eyes too (a sleep would stand for that only on an idle machine).
inline bool ReadByServer(int serverPort, const RawConnection& conn) {
  return PollUntil([&] { return UnreadByServer(serverPort, conn) == 0; }, [] {},
                   std::chrono::duration<double>(kReplyWait).count());
}

// How many of `conns` the server has reset so far.
inline int ResetCount(const std::vector<std::unique_ptr<RawConnection>>& conns) {
  int reset = 0;
  for (const auto& c : conns) reset += c->ResetByServer(std::chrono::milliseconds(0)) ? 1 : 0;
  return reset;
}

// The status of an HTTP reply's first line, or 0.
inline int StatusOf(const std::string& reply) {
  if (reply.rfind("HTTP/1.1 ", 0) != 0 || reply.size() < 12) return 0;
  return std::atoi(reply.c_str() + 9);
}

// The resident memory of this process, in bytes.
inline std::size_t ResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return static_cast<std::size_t>(std::atoll(line.c_str() + 6)) * 1024;
  }
  return 0;
}

}  // namespace qmtest
