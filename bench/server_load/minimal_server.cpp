#include "bench/server_load/minimal_server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/rand.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "framework/body_cipher.h"

namespace qmbench {

namespace {

using Json = nlohmann::ordered_json;

const std::string kJsonType = "application/json; charset=UTF-8";

std::string CodeReply(int code) { return "{\"code\":" + std::to_string(code) + ",\"data\":null}"; }

// A worker's own connection to the database and the statements it has prepared on it.
class WorkerDb {
 public:
  WorkerDb(const std::string& path) {
    sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_busy_timeout(db_, 5000);
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;", nullptr, nullptr,
                 nullptr);
    logFd_ = ::open((path + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
  }
  ~WorkerDb() {
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
    if (logFd_ >= 0) ::close(logFd_);
  }
  sqlite3* db() const { return db_; }
  // Reset and unbound, ready to bind.
  sqlite3_stmt* Statement(const char* sql) {
    sqlite3_stmt*& statement = statements_[sql];
    if (!statement) sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return statement;
  }
  bool Exec(const char* sql) {
    sqlite3_stmt* s = Statement(sql);
    return s && sqlite3_step(s) == SQLITE_DONE;
  }
  bool FlushLog() const { return logFd_ >= 0 && ::fdatasync(logFd_) == 0; }

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<const char*, sqlite3_stmt*> statements_;
  int logFd_ = -1;
};

std::string ColumnText(sqlite3_stmt* s, int col) {
  const auto* p = sqlite3_column_text(s, col);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(s, col)))
           : std::string();
}

void BindText(sqlite3_stmt* s, int at, const std::string& text) {
  sqlite3_bind_text(s, at, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::int64_t Now() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

class Service {
 public:
  Service(std::string dbPath, std::string key) : dbPath_(std::move(dbPath)), key_(std::move(key)) {}

  std::string Answer(const std::string& endpoint, const std::string& body) {
    auto envelope = nlohmann::json::parse(body, nullptr, false);
    if (!envelope.is_object() || !envelope.contains("secret") || !envelope["secret"].is_string()) return CodeReply(6);
    auto plain = Nivra::BodyCipher::DecryptFromBase64(envelope["secret"].get<std::string>(), key_, key_);
    if (!plain) return CodeReply(6);
    Json request = Json::parse(*plain, nullptr, false);
    if (!request.is_object()) return CodeReply(1);
    WorkerDb& db = Db();
    auto userId = request.value("userId", std::int64_t{0});
    if (!CheckAuth(db, userId, request.value("authorCode", std::string()))) return CodeReply(2);
    if (endpoint == "update_base_game_data") return Save(db, userId, request);
    if (endpoint == "get_base_game_data") return Load(db, userId);
    if (endpoint == "get_orders_data") return Orders(db, userId);
    if (endpoint == "create_order") return CreateOrder(db, userId, request);
    return CodeReply(3);
  }

 private:
  WorkerDb& Db() {
    thread_local std::optional<WorkerDb> mine;
    if (!mine) mine.emplace(dbPath_);
    return *mine;
  }

  static bool CheckAuth(WorkerDb& db, std::int64_t userId, const std::string& code) {
    sqlite3_stmt* s = db.Statement("SELECT author_code FROM users WHERE user_id = ?");
    sqlite3_bind_int64(s, 1, userId);
    const bool ok = sqlite3_step(s) == SQLITE_ROW && !code.empty() && ColumnText(s, 0) == code;
    sqlite3_reset(s);  // a statement left stepping holds its read of the log open
    return ok;
  }

  std::string Save(WorkerDb& db, std::int64_t userId, const Json& request) {
    auto doc = request.find("base_geme_data");
    if (doc == request.end() || !doc->is_object()) return CodeReply(1);
    const std::int64_t version = doc->value("version", std::int64_t{0});
    std::int64_t cleared = -1;
    if (auto record = doc->find("mainStackRecord"); record != doc->end() && record->is_object()) {
      cleared = record->value("maxClearLevel", std::int64_t{-1});
    }
    const std::string text = doc->dump();
    const std::int64_t now = Now();
    std::lock_guard lock(writeMutex_);
    if (!db.Exec("BEGIN IMMEDIATE")) return CodeReply(5);
    bool saved = false;
    {
      sqlite3_stmt* s = db.Statement("SELECT created, cleared_level FROM users WHERE user_id = ?");
      sqlite3_bind_int64(s, 1, userId);
      const bool found = sqlite3_step(s) == SQLITE_ROW;
      const std::int64_t seen = found ? sqlite3_column_int64(s, 1) : -1;
      sqlite3_reset(s);
      sqlite3_stmt* put = db.Statement(
          "INSERT INTO game_data (user_id, data, updated, version) VALUES (?, ?, ?, ?) "
          "ON CONFLICT(user_id) DO UPDATE SET data = excluded.data, updated = excluded.updated, "
          "version = excluded.version WHERE excluded.version >= game_data.version");
      sqlite3_bind_int64(put, 1, userId);
      BindText(put, 2, text);
      sqlite3_bind_int64(put, 3, now);
      sqlite3_bind_int64(put, 4, version);
      saved = found && sqlite3_step(put) == SQLITE_DONE && sqlite3_changes(db.db()) == 1;
      sqlite3_reset(put);
      if (saved && cleared > seen) {
        sqlite3_stmt* up = db.Statement(
            "UPDATE users SET cleared_level = MAX(cleared_level, ?), group_id = COALESCE(group_id, ?) "
            "WHERE user_id = ?");
        sqlite3_bind_int64(up, 1, cleared);
        sqlite3_bind_int64(up, 3, userId);
        saved = sqlite3_step(up) == SQLITE_DONE;
        sqlite3_reset(up);
      }
    }
    if (!db.Exec(saved ? "COMMIT" : "ROLLBACK") || !saved) return CodeReply(5);
    if (!db.FlushLog()) return CodeReply(5);
    return CodeReply(0);
  }

  static std::string Load(WorkerDb& db, std::int64_t userId) {
    sqlite3_stmt* s = db.Statement("SELECT data FROM game_data WHERE user_id = ?");
    sqlite3_bind_int64(s, 1, userId);
    std::string data = sqlite3_step(s) == SQLITE_ROW ? ColumnText(s, 0) : "null";
    sqlite3_reset(s);
    return "{\"code\":0,\"timestamp\":" + std::to_string(Now()) + ",\"data\":" + data + "}";
  }

  static Json OrderJson(const std::string& orderId, const std::string& prodId, const std::string& platformOrder,
                        double price, const std::string& count, int state) {
    return Json{{"orderId", orderId}, {"prodId", prodId},   {"platformOrder", platformOrder},
                {"prodPrice", price}, {"prodCount", count}, {"state", state}};
  }

  static std::string Orders(WorkerDb& db, std::int64_t userId) {
    sqlite3_stmt* s = db.Statement(
        "SELECT order_id, prod_id, platform_order, prod_price, prod_count, state FROM orders "
        "WHERE user_id = ? ORDER BY created, rowid");
    sqlite3_bind_int64(s, 1, userId);
    Json list = Json::array();
    while (sqlite3_step(s) == SQLITE_ROW) {
      list.push_back(OrderJson(ColumnText(s, 0), ColumnText(s, 1), ColumnText(s, 2), sqlite3_column_double(s, 3),
                               ColumnText(s, 4), sqlite3_column_int(s, 5)));
    }
    sqlite3_reset(s);
    return Json{{"code", 0}, {"data", std::move(list)}}.dump();
  }

  std::string CreateOrder(WorkerDb& db, std::int64_t userId, const Json& request) {
    auto text = [&](const char* key) {
      auto it = request.find(key);
      return it != request.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const std::string orderId = text("orderId"), prodId = text("prodId"), count = text("prodCount");
    auto price = request.find("prodPrice");
    if (orderId.empty() || prodId.empty() || price == request.end() || !price->is_number() ||
        !std::isfinite(price->get<double>()) || price->get<double>() <= 0) {
      return CodeReply(1);
    }
    unsigned char bytes[16];
    RAND_bytes(bytes, sizeof bytes);
    std::string platformOrder = "desktop-";
    for (unsigned char b : bytes) {
      platformOrder += "0123456789abcdef"[b >> 4];
      platformOrder += "0123456789abcdef"[b & 15];
    }
    std::lock_guard lock(writeMutex_);
    if (!db.Exec("BEGIN IMMEDIATE")) return CodeReply(5);
    sqlite3_stmt* s = db.Statement(
        "INSERT INTO orders (order_id, user_id, prod_id, platform_order, prod_price, prod_count, state, created) "
        "VALUES (?, ?, ?, ?, ?, ?, 0, ?)");
    BindText(s, 1, orderId);
    sqlite3_bind_int64(s, 2, userId);
    BindText(s, 3, prodId);
    BindText(s, 4, platformOrder);
    sqlite3_bind_double(s, 5, price->get<double>());
    BindText(s, 6, count);
    sqlite3_bind_int64(s, 7, Now());
    const bool inserted = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
    if (!db.Exec(inserted ? "COMMIT" : "ROLLBACK") || !inserted) return CodeReply(4);
    // On the disk before it is acknowledged.
    if (!db.FlushLog()) return CodeReply(5);
    return Json{{"code", 0}, {"data", OrderJson(orderId, prodId, platformOrder, price->get<double>(), count, 0)}}
        .dump();
  }

  std::string dbPath_;
  std::string key_;
  std::mutex writeMutex_;
};

}  // namespace

bool MinimalServer::Start(const std::string& dbPath, int workers, const std::string& bodyKey) {
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return false;
  pid_ = ::fork();
  if (pid_ == 0) {
    ::close(pipeFds[0]);
    Service service(dbPath, bodyKey);
    httplib::Server server;
    server.new_task_queue = [workers] { return new httplib::ThreadPool(static_cast<std::size_t>(workers)); };
    // The same connection settings as the game server's: no delayed small writes, 100 requests a connection.
    server.set_tcp_nodelay(true);
    server.set_keep_alive_max_count(100);
    server.Post(R"(/api/quillmoor/([a-z_]+))", [&](const httplib::Request& req, httplib::Response& res) {
      res.set_content(service.Answer(req.matches[1], req.body), kJsonType);
    });
    int port = server.bind_to_any_port("127.0.0.1");
    [[maybe_unused]] auto n = ::write(pipeFds[1], &port, sizeof port);
    ::close(pipeFds[1]);
    server.listen_after_bind();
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
