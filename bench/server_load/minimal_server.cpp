#include "bench/server_load/minimal_server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/rand.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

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

// A thread for each connection, for the connection's life: no client waits for another's to end.
class ThreadPerConnection : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override {
    {
      std::lock_guard lock(mutex_);
      ++running_;
    }
    std::thread([this, fn = std::move(fn)] {
      fn();
      std::lock_guard lock(mutex_);
      if (--running_ == 0) ended_.notify_all();
    }).detach();
  }
  void shutdown() override {
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return running_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  int running_ = 0;
};

// cpp-httplib listens with a backlog of five: a crowd connecting at once would lose SYNs and wait a
// second for each. The listening socket on `port` is given the system's depth, as the game server's is.
void DeepenBacklog(int port) {
  for (int fd = 3; fd < 1024; ++fd) {
    int listening = 0;
    socklen_t size = sizeof listening;
    sockaddr_in address{};
    socklen_t addressSize = sizeof address;
    if (::getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &addressSize) == 0 &&
        address.sin_family == AF_INET && ntohs(address.sin_port) == port) {
      ::listen(fd, SOMAXCONN);
      return;
    }
  }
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
    if (!store_.CheckAuth(userId, request.value("authorCode", std::string()))) return CodeReply(2);
    if (endpoint == "get_base_game_data") return Load(userId);
    if (endpoint == "get_orders_data") return Orders(userId);
    if (endpoint == "create_order") return CreateOrder(userId, request);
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

  static Json OrderJson(const qmserver::OrderRecord& o) {
    return Json{{"orderId", o.orderId},     {"prodId", o.prodId},       {"platformOrder", o.platformOrder},
                {"prodPrice", o.prodPrice}, {"prodCount", o.prodCount}, {"state", o.state}};
  }

  std::string Orders(std::int64_t userId) {
    Json list = Json::array();
    for (const auto& order : store_.Orders(userId)) list.push_back(OrderJson(order));
    return Json{{"code", 0}, {"data", std::move(list)}}.dump();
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
      case ServerStore::Ordered::Yes: return Json{{"code", 0}, {"data", OrderJson(order)}}.dump();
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
    // Its writes wait for the disk themselves (no deferred flushes), and a reader never waits for a
    // connection of the pool.
    if (store.Open(dbPath, &error, std::max(1, connections))) {
      Service service(store, bodyKey);
      httplib::Server server;
      server.new_task_queue = [] { return new ThreadPerConnection; };
      // The same connection settings as the game server's: no delayed small writes, 100 requests a connection.
      server.set_tcp_nodelay(true);
      server.set_keep_alive_max_count(100);
      server.Post(R"(/api/quillmoor/([a-z_]+))", [&](const httplib::Request& req, httplib::Response& res) {
        res.set_content(service.Answer(req.matches[1], req.body), kJsonType);
      });
      port = server.bind_to_any_port("127.0.0.1");
      if (port > 0) DeepenBacklog(port);
      [[maybe_unused]] auto n = ::write(pipeFds[1], &port, sizeof port);
      ::close(pipeFds[1]);
      if (port > 0) server.listen_after_bind();
    } else {
      std::fprintf(stderr, "minimal server: %s\n", error.c_str());
      [[maybe_unused]] auto n = ::write(pipeFds[1], &port, sizeof port);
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
