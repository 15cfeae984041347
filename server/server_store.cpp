#include "server/server_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <limits>

namespace qmserver {

namespace {

// A prepared statement that finalizes itself; Bind* take 1-based indexes as SQLite does.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  bool ok() const { return stmt_ != nullptr; }
  Statement& Bind(int i, std::int64_t v) {
    sqlite3_bind_int64(stmt_, i, v);
    return *this;
  }
  Statement& Bind(int i, double v) {
    sqlite3_bind_double(stmt_, i, v);
    return *this;
  }
  Statement& Bind(int i, const std::string& v) {
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // SQLITE_ROW while rows come, SQLITE_DONE at the end.
  int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
  std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
  double Real(int col) const { return sqlite3_column_double(stmt_, col); }
  std::string Text(int col) const {
    const auto* p = sqlite3_column_text(stmt_, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)))
             : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users (
  user_id INTEGER PRIMARY KEY AUTOINCREMENT,
  author_code TEXT NOT NULL,
  device_id TEXT NOT NULL,
  created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS game_data (
  user_id INTEGER PRIMARY KEY REFERENCES users(user_id),
  data TEXT NOT NULL,
  updated INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS counters (
  user_id INTEGER NOT NULL REFERENCES users(user_id),
  kind TEXT NOT NULL,
  count INTEGER NOT NULL,
  PRIMARY KEY (user_id, kind));
CREATE TABLE IF NOT EXISTS cash_outs (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES users(user_id),
  cashout_type INTEGER NOT NULL,
  amount INTEGER NOT NULL,
  pp_account TEXT NOT NULL,
  email4gift TEXT NOT NULL,
  time INTEGER NOT NULL,
  state INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS guest_creations (
  device_id TEXT NOT NULL,
  address TEXT NOT NULL,
  time INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS guest_creations_device ON guest_creations (device_id, time);
CREATE INDEX IF NOT EXISTS guest_creations_address ON guest_creations (address, time);
CREATE INDEX IF NOT EXISTS guest_creations_time ON guest_creations (time);
CREATE TABLE IF NOT EXISTS orders (
  order_id TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(user_id),
  prod_id TEXT NOT NULL,
  platform_order TEXT NOT NULL,
  prod_price REAL NOT NULL,
  prod_count TEXT NOT NULL,
  state INTEGER NOT NULL,
  created INTEGER NOT NULL);
)sql";

}  // namespace

ServerStore::~ServerStore() {
  if (db_) sqlite3_close(db_);
}

bool ServerStore::Exec(const char* sql, std::string* error) {
  char* message = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    if (error) *error = message ? message : "sqlite error";
    sqlite3_free(message);
    return false;
  }
  return true;
}

bool ServerStore::Open(const std::string& path, std::string* error) {
  std::lock_guard lock(mutex_);
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    if (error) *error = db_ ? sqlite3_errmsg(db_) : "cannot open the database";
    return false;
  }
  sqlite3_busy_timeout(db_, 2000);
  return Exec("PRAGMA journal_mode=WAL; PRAGMA foreign_keys=ON;", error) && Exec(kSchema, error);
}

ServerStore::Created ServerStore::CreateUser(const std::string& authorCode, const std::string& deviceId,
                                             const std::string& address, std::int64_t now, const GuestLimits& limits,
                                             std::int64_t* userId) {
  std::lock_guard lock(mutex_);
  auto recent = [&](const char* sql, const std::string& key, std::int64_t window) {
    Statement s(db_, sql);
    s.Bind(1, key).Bind(2, now - window);
    return s.Step() == SQLITE_ROW ? s.Int(0) : std::numeric_limits<std::int64_t>::max();
  };
  if (recent("SELECT COUNT(*) FROM guest_creations WHERE device_id = ? AND time > ?", deviceId, limits.deviceWindow) >=
          limits.perDevice ||
      recent("SELECT COUNT(*) FROM guest_creations WHERE address = ? AND time > ?", address, limits.addressWindow) >=
          limits.perAddress) {
    return Created::Limited;
  }
  if (!Exec("BEGIN IMMEDIATE", nullptr)) return Created::Failed;
  Statement user(db_, "INSERT INTO users (author_code, device_id, created) VALUES (?, ?, ?)");
  user.Bind(1, authorCode).Bind(2, deviceId).Bind(3, now);
  bool ok = user.Step() == SQLITE_DONE;
  std::int64_t id = sqlite3_last_insert_rowid(db_);
  if (ok) {
    Statement mark(db_, "INSERT INTO guest_creations (device_id, address, time) VALUES (?, ?, ?)");
    mark.Bind(1, deviceId).Bind(2, address).Bind(3, now);
    ok = mark.Step() == SQLITE_DONE;
  }
  if (ok) {
    // Rows older than both windows count for nothing any more.
    Statement prune(db_, "DELETE FROM guest_creations WHERE time <= ?");
    prune.Bind(1, now - std::max(limits.deviceWindow, limits.addressWindow));
    ok = prune.Step() == SQLITE_DONE;
  }
  if (!ok || !Exec("COMMIT", nullptr)) {
    Exec("ROLLBACK", nullptr);
    return Created::Failed;
  }
  *userId = id;
  return Created::Yes;
}

bool ServerStore::CheckAuth(std::int64_t userId, const std::string& authorCode) {
  std::string stored;
  {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT author_code FROM users WHERE user_id = ?");
    s.Bind(1, userId);
    if (s.Step() != SQLITE_ROW) return false;
    stored = s.Text(0);
  }
  // Compared in constant time so the code cannot be guessed byte by byte from reply times.
  if (stored.size() != authorCode.size() || stored.empty()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < stored.size(); ++i) diff |= static_cast<unsigned char>(stored[i] ^ authorCode[i]);
  return diff == 0;
}

std::optional<std::string> ServerStore::GetGameData(std::int64_t userId) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "SELECT data FROM game_data WHERE user_id = ?");
  s.Bind(1, userId);
  if (s.Step() != SQLITE_ROW) return std::nullopt;
  return s.Text(0);
}

bool ServerStore::SaveGameData(std::int64_t userId, const std::string& json, std::int64_t now) {
  std::lock_guard lock(mutex_);
  Statement s(db_,
              "INSERT INTO game_data (user_id, data, updated) VALUES (?, ?, ?) "
              "ON CONFLICT(user_id) DO UPDATE SET data = excluded.data, updated = excluded.updated");
  s.Bind(1, userId).Bind(2, json).Bind(3, now);
  return s.Step() == SQLITE_DONE;
}

std::int64_t ServerStore::AddCount(std::int64_t userId, const std::string& kind) {
  std::lock_guard lock(mutex_);
  Statement s(db_,
              "INSERT INTO counters (user_id, kind, count) VALUES (?, ?, 1) "
              "ON CONFLICT(user_id, kind) DO UPDATE SET count = count + 1 RETURNING count");
  s.Bind(1, userId).Bind(2, kind);
  return s.Step() == SQLITE_ROW ? s.Int(0) : -1;
}

std::vector<CashOutRecord> ServerStore::CashOuts(std::int64_t userId) {
  std::lock_guard lock(mutex_);
  Statement s(db_,
              "SELECT cashout_type, amount, pp_account, email4gift, time, state FROM cash_outs "
              "WHERE user_id = ? ORDER BY id");
  s.Bind(1, userId);
  std::vector<CashOutRecord> out;
  while (s.Step() == SQLITE_ROW) {
    out.push_back({static_cast<int>(s.Int(0)), s.Int(1), s.Text(2), s.Text(3), s.Int(4), static_cast<int>(s.Int(5))});
  }
  return out;
}

bool ServerStore::AddCashOut(std::int64_t userId, const CashOutRecord& r, std::int64_t expectedCount) {
  std::lock_guard lock(mutex_);
  // One statement, so two submissions racing on the server's threads cannot both pass the count.
  Statement s(db_,
              "INSERT INTO cash_outs (user_id, cashout_type, amount, pp_account, email4gift, time, state) "
              "SELECT ?, ?, ?, ?, ?, ?, ? WHERE (SELECT COUNT(*) FROM cash_outs WHERE user_id = ?) = ?");
  s.Bind(1, userId)
      .Bind(2, static_cast<std::int64_t>(r.cashoutType))
      .Bind(3, r.amount)
      .Bind(4, r.ppAccount)
      .Bind(5, r.email4gift)
      .Bind(6, r.time)
      .Bind(7, static_cast<std::int64_t>(r.state))
      .Bind(8, userId)
      .Bind(9, expectedCount);
  return s.Step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

std::vector<OrderRecord> ServerStore::Orders(std::int64_t userId) {
  std::lock_guard lock(mutex_);
  Statement s(db_,
              "SELECT order_id, prod_id, platform_order, prod_price, prod_count, state FROM orders "
              "WHERE user_id = ? ORDER BY created, rowid");
  s.Bind(1, userId);
  std::vector<OrderRecord> out;
  while (s.Step() == SQLITE_ROW) {
    out.push_back({s.Text(0), s.Text(1), s.Text(2), s.Real(3), s.Text(4), static_cast<int>(s.Int(5))});
  }
  return out;
}

std::optional<OrderRecord> ServerStore::Order(std::int64_t userId, const std::string& orderId) {
  std::lock_guard lock(mutex_);
  Statement s(db_,
              "SELECT order_id, prod_id, platform_order, prod_price, prod_count, state FROM orders "
              "WHERE user_id = ? AND order_id = ?");
  s.Bind(1, userId).Bind(2, orderId);
  if (s.Step() != SQLITE_ROW) return std::nullopt;
  return OrderRecord{s.Text(0), s.Text(1), s.Text(2), s.Real(3), s.Text(4), static_cast<int>(s.Int(5))};
}

bool ServerStore::MarkOrder(std::int64_t userId, const std::string& orderId) {
  std::lock_guard lock(mutex_);
  Statement s(db_, "UPDATE orders SET state = 1 WHERE user_id = ? AND order_id = ?");
  s.Bind(1, userId).Bind(2, orderId);
  return s.Step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

bool ServerStore::CreateOrder(std::int64_t userId, const OrderRecord& o, std::int64_t now) {
  std::lock_guard lock(mutex_);
  Statement s(db_,
              "INSERT INTO orders (order_id, user_id, prod_id, platform_order, prod_price, prod_count, state, created) "
              "VALUES (?, ?, ?, ?, ?, ?, 0, ?)");
  s.Bind(1, o.orderId).Bind(2, userId).Bind(3, o.prodId).Bind(4, o.platformOrder).Bind(5, o.prodPrice);
  s.Bind(6, o.prodCount).Bind(7, now);
  return s.Step() == SQLITE_DONE;
}

}  // namespace qmserver
