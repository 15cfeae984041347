#include "bench/server_load/minimal_server.h"

#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <thread>
#include <utility>

#include "framework/body_cipher.h"
#include "server/game_server.h"
#include "server/server_options.h"
#include "server/server_store.h"
#include "server/upload_scan.h"

namespace qmbench {

namespace {

using Json = nlohmann::ordered_json;
using qmserver::ServerStore;

const std::string kJsonType = "application/json; charset=UTF-8";

std::string CodeReply(int code) { return "{\"code\":" + std::to_string(code) + ",\"data\":null}"; }

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

class Service {
 public:
  Service(ServerStore& store, std::string key) : store_(store), key_(std::move(key)) {}

  std::string Answer(const std::string& endpoint, const std::string& body) {
    // The envelope read as the game server reads the clients' plain one (a JSON parser's lexer cost
    // more than the rest of a save put together).
    auto secret = qmserver::PlainSecret(body);
    if (!secret) return CodeReply(6);
    auto plain = Nivra::BodyCipher::DecryptFromBase64(*secret, key_, key_);
    if (!plain) return CodeReply(6);
    if (endpoint == "update_base_game_data") return Save(*plain);
    Json request = Json::parse(*plain, nullptr, false);
    if (!request.is_object()) return CodeReply(1);
    auto userId = request.value("userId", std::int64_t{0});
    if (endpoint == "create_order") {
      if (!store_.CheckAuth(userId, request.value("authorCode", std::string()))) return CodeReply(2);
      return CreateOrder(userId, request);
    }
    // The code's check and the player's data in one read of the database, as the game server reads.
    ServerStore::Reading reading(store_);
    if (!store_.CheckAuth(userId, request.value("authorCode", std::string()))) return CodeReply(2);
    if (endpoint == "get_base_game_data") return Load(userId);
    if (endpoint == "get_orders_data") return Orders(userId);
    return CodeReply(3);
  }

 private:
  std::string Save(const std::string& plain) {
    auto fields = qmserver::ScanUpload(plain, options_.maxJsonDepth);
    if (!fields) return CodeReply(1);
    if (!fields->userId || !fields->authorCode || !store_.CheckAuth(*fields->userId, *fields->authorCode)) {
      return CodeReply(2);
    }
    if (!fields->documentIsObject || !fields->document) return CodeReply(1);
    ServerStore::Upload upload;
    upload.version = fields->versionValue;
    if (fields->clearedLevel) upload.clearedLevel = std::max<std::int64_t>(-1, *fields->clearedLevel);
    const ServerStore::ProgressRule rule{options_.secondsPerLevel, options_.levelAllowance};
    switch (store_.SaveGameData(*fields->userId, *fields->document, upload, Now(), rule)) {
      case ServerStore::Saved::Yes: return CodeReply(0);
      case ServerStore::Saved::Stale: return CodeReply(9);
      case ServerStore::Saved::Jump: return CodeReply(10);
      case ServerStore::Saved::Failed: break;
    }
    return CodeReply(5);
  }

  std::string Load(std::int64_t userId) {
    auto stored = store_.GetGameData(userId);
    return "{\"code\":0,\"timestamp\":" + std::to_string(Now()) + ",\"data\":" + (stored ? *stored : "null") + "}";
  }

  std::string Orders(std::int64_t userId) {
    std::string text = "{\"code\":0,\"data\":[";
    qmserver::PriceTexts prices;
    bool first = true;
    store_.EachOrder(userId, [&](qmserver::OrderRecord&& o) {
      if (!std::exchange(first, false)) text += ',';
      qmserver::GameServer::AppendOrderText(text, o, prices.Of(o.prodPrice));
      return true;
    });
    return text + "]}";
  }

  std::string CreateOrder(std::int64_t userId, const Json& request) {
    auto text = [&](const char* key) {
      auto it = request.find(key);
      return it != request.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    qmserver::OrderRecord order;
    order.orderId = text("orderId");
    order.prodId = text("prodId");
    order.prodCount = text("prodCount");
    auto price = request.find("prodPrice");
    if (order.orderId.empty() || order.prodId.empty() || price == request.end() || !price->is_number() ||
        !std::isfinite(price->get<double>()) || price->get<double>() <= 0) {
      return CodeReply(1);
    }
    order.prodPrice = price->get<double>();
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return CodeReply(5);
    order.platformOrder = "desktop-";
    for (unsigned char b : bytes) {
      order.platformOrder += "0123456789abcdef"[b >> 4];
      order.platformOrder += "0123456789abcdef"[b & 15];
    }
    switch (store_.CreateOrder(userId, order, Now())) {
      case ServerStore::Ordered::Yes: {
        std::string text = "{\"code\":0,\"data\":";
        qmserver::GameServer::AppendOrderText(text, order, qmserver::PriceTexts().Of(order.prodPrice));
        return text + '}';
      }
      case ServerStore::Ordered::Repeated:
      case ServerStore::Ordered::Taken: return CodeReply(4);
      case ServerStore::Ordered::Failed: break;
    }
    return CodeReply(5);
  }

  ServerStore& store_;
  std::string key_;
  const qmserver::ServerOptions options_;
};

// Requests a connection carries before the server closes it, as the game server's front does.
constexpr int kRequestsPerConnection = 100;

bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// The value of header `name` in a request head (its lines after the request line), "" without one.
std::string_view HeaderValue(std::string_view head, std::string_view name) {
  for (std::size_t at = head.find("\r\n"); at != std::string_view::npos;) {
    const std::size_t from = at + 2;
    at = head.find("\r\n", from);
    const std::string_view line = head.substr(from, at == std::string_view::npos ? head.npos : at - from);
    if (line.size() > name.size() && line[name.size()] == ':' &&
        ::strncasecmp(line.data(), name.data(), name.size()) == 0) {
      std::string_view value = line.substr(name.size() + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
      return value;
    }
  }
  return {};
}

// One connection's requests, one after another: a blocking receive until a request is whole, the
// answer, one send of the reply. `in` and `reply` are the thread's, kept from one connection to the next.
void Serve(int fd, Service& service, std::string& in, std::string& reply) {
  const std::string_view kPrefix = "POST /api/quillmoor/";
  in.clear();
  for (int served = 1; served <= kRequestsPerConnection; ++served) {
    std::size_t headEnd = std::string::npos;
    std::size_t length = 0;
    for (std::size_t received = in.size();;) {
      if (headEnd == std::string::npos && (headEnd = in.find("\r\n\r\n", 0)) != std::string::npos) {
        length = std::strtoul(
            std::string(HeaderValue(std::string_view(in).substr(0, headEnd), "Content-Length")).c_str(), nullptr, 10);
      }
      if (headEnd != std::string::npos && received >= headEnd + 4 + length) {
        in.resize(received);
        break;
      }
      in.resize(std::max<std::size_t>(received + 16 * 1024, in.capacity()));
      const ssize_t n = ::recv(fd, in.data() + received, in.size() - received, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(fd);
        return;
      }
      received += static_cast<std::size_t>(n);
      in.resize(received);
    }
    const std::string_view head = std::string_view(in).substr(0, headEnd);
    const bool last = served == kRequestsPerConnection || HeaderValue(head, "Connection") == "close";
    std::string body;
    int status = 404;
    if (head.starts_with(kPrefix)) {
      const std::size_t nameEnd = head.find_first_of(" ?", kPrefix.size());
      const std::string endpoint(head.substr(kPrefix.size(), nameEnd - kPrefix.size()));
      body = service.Answer(endpoint, in.substr(headEnd + 4, length));
      status = 200;
    }
    in.erase(0, headEnd + 4 + length);
    reply = status == 200 ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n";
    reply += "Content-Type: ";
    reply += kJsonType;
    reply += "\r\nContent-Length: ";
    reply += std::to_string(body.size());
    reply += last ? "\r\nConnection: close\r\n\r\n" : "\r\n\r\n";
    reply += body;
    if (!SendAll(fd, reply) || last) break;
  }
  ::shutdown(fd, SHUT_WR);
  ::close(fd);
}

// A socket listening on a free port of 127.0.0.1 with the system's depth of backlog, so that a crowd
// connecting at once is queued rather than has its connections retried; -1 on failure.
int Listen(int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    ::close(fd);
    return -1;
  }
  *port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

bool MinimalServer::Start(const std::string& dbPath, int connections, const std::string& bodyKey) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return false;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(pipeFds[0]);
    int port = 0;
    ServerStore store;
    std::string error;
    // Its writes wait for the disk themselves (no deferred flushes). Its readers share a pool of four
    // connections a core: with a connection for each of a thousand clients, each filling a page
    // cache of its own, a read of a few seconds' run cost a third more.
    const int pool =
        std::clamp(connections, 1, 4 * static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    if (!store.Open(dbPath, &error, pool)) {
      std::fprintf(stderr, "minimal server: %s\n", error.c_str());
      [[maybe_unused]] auto n = ::write(pipeFds[1], &port, sizeof port);
      ::_exit(0);
    }
    Service service(store, bodyKey);
    const int listening = Listen(&port);
    [[maybe_unused]] auto n = ::write(pipeFds[1], &port, sizeof port);
    ::close(pipeFds[1]);
    // A thread for each client and a few more, each taking a connection and serving it to its end:
    // no client waits for another's connection to end, and no thread is made or ended on the way.
    auto serveConnections = [&service, listening] {
      std::string in, reply;
      for (;;) {
        const int fd = ::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
          // Out of descriptors: wait for a connection to end rather than spin.
          if (errno == EMFILE || errno == ENFILE) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          continue;
        }
        // The same connection setting as the game server's: no delayed small writes.
        int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        Serve(fd, service, in, reply);
      }
    };
    if (listening >= 0) {
      for (int t = 0; t < connections + 8; ++t) std::thread(serveConnections).detach();
      serveConnections();
    }
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  bool got = ::read(pipeFds[0], &port_, sizeof port_) == sizeof port_;
  ::close(pipeFds[0]);
  return got && port_ > 0;
}

MinimalServer::~MinimalServer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

}  // namespace qmbench
