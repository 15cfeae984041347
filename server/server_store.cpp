/*
 * Keeps accounts, game documents, counters, cash-outs and orders in one SQLite database. Open
 * checks the file, opens the connections and starts the log before the pool has anything to lend.
 * Reads take a pooled connection through a Lease, or share the one a Reading holds on their
 * thread, while changes go through a Write and report success only once its Commit has passed. The
 * limits on guests, progress and cash-outs are judged inside the same Write that stores the
 * result, so nothing can change between check and insert.
 */
#include "server/server_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <limits>

#include "engine/ascii.h"
#include "engine/log.h"
#include "server/store_statement.h"

namespace qmserver {

namespace {

using store::RunOnce;
using store::Statement;

// Run at each Open, so every statement must do nothing when its table or index exists already.
// That also means a column added here does not reach an existing table: it needs an entry in
// kAddedColumns too. The -1 of cleared_level lies below level 0, so a first upload of level 0
// counts as growth.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS users (
  user_id INTEGER PRIMARY KEY AUTOINCREMENT,
  author_code TEXT NOT NULL,
  device_id TEXT NOT NULL,
  created INTEGER NOT NULL,
  cleared_level INTEGER NOT NULL DEFAULT -1,
  group_id INTEGER);
CREATE TABLE IF NOT EXISTS game_data (
  user_id INTEGER PRIMARY KEY REFERENCES users(user_id),
  data TEXT NOT NULL,
  updated INTEGER NOT NULL,
  version INTEGER NOT NULL DEFAULT 0);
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
CREATE TABLE IF NOT EXISTS guest_buckets (
  address TEXT PRIMARY KEY,
  tokens REAL NOT NULL,
  updated INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS users_device ON users (device_id);
CREATE INDEX IF NOT EXISTS cash_outs_time ON cash_outs (time);
CREATE TABLE IF NOT EXISTS orders (
  order_id TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(user_id),
  prod_id TEXT NOT NULL,
  platform_order TEXT NOT NULL,
  prod_price REAL NOT NULL,
  prod_count TEXT NOT NULL,
  state INTEGER NOT NULL,
  created INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS orders_user ON orders (user_id, created);
)sql";

// Columns added since the first databases were written; a database from before gets them on open.
struct AddedColumn {
  const char* table;
  const char* column;
  const char* declaration;
};
// SQLite adds a NOT NULL column to an existing table only with a default that is not null, so such
// an entry has to carry one, the same as in kSchema.
constexpr AddedColumn kAddedColumns[] = {
    {"users", "cleared_level", "INTEGER NOT NULL DEFAULT -1"},
    {"users", "group_id", "INTEGER"},
    {"game_data", "version", "INTEGER NOT NULL DEFAULT 0"},
};

}  // namespace

// Finds the statement by the address of its text, then compares the text itself, so a literal is
// compiled once for a connection. The statement stays the connection's, which finalizes it in its
// destructor; callers must not. After a failure the result is null and the entry stays empty, so
// the next call tries again.
sqlite3_stmt* ServerStore::Connection::Prepared(const char* sql) {
  Kept& kept = statements[sql];
  if (kept.statement && kept.sql == sql) return kept.statement;
  // A new text, or another one at an address a freed text had.
  sqlite3_finalize(kept.statement);
  kept.statement = nullptr;
  kept.sql = sql;
  if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &kept.statement, nullptr) != SQLITE_OK) {
    engine::Log::Error("Server", std::string("cannot prepare a statement: ") + sqlite3_errmsg(db));
    sqlite3_finalize(kept.statement);
    kept.statement = nullptr;
  }
  return kept.statement;
}

ServerStore::Connection::~Connection() {
  // Before the close: sqlite3_close refuses a connection that still has statements and would leave
  // it open. Finalizing the null of a failed entry does nothing.
  for (auto& [text, kept] : statements) sqlite3_finalize(kept.statement);
  sqlite3_close(db);
}

namespace {
// The connection a Reading holds on this thread, and its store.
struct Held {
  const void* store = nullptr;
  void* connection = nullptr;
};
// One slot a thread, so that reads nested in a Reading find its connection and see the same state
// of the database.
thread_local Held held;
}  // namespace

ServerStore::Connection* ServerStore::TakeConnection() {
  std::unique_lock lock(poolMutex_);
  // Waits without a time limit, for a free connection and for the pool not to be held; a free one
  // is not enough while HoldPool is gathering them.
  poolFreed_.wait(lock, [&] { return !poolHeld_ && !free_.empty(); });
  Connection* connection = free_.back();
  free_.pop_back();
  return connection;
}

void ServerStore::GiveBack(Connection* connection) {
  bool allBack = false;
  {
    std::lock_guard lock(poolMutex_);
    free_.push_back(connection);
    // While the pool is held, only the last connection to come back matters: of three, the third
    // makes free_ as long as all_ and wakes the holder. Otherwise one waiting reader is woken.
    allBack = poolHeld_ && free_.size() == all_.size();
  }
  if (allBack) {
    poolBack_.notify_one();
  } else {
    poolFreed_.notify_one();
  }
}

void ServerStore::HoldPool() {
  std::unique_lock lock(poolMutex_);
  // Raised before the wait, so that no reader takes a connection from here on and those lent out
  // can only grow fewer. The caller must hold no connection of the pool itself, or it would wait
  // for its own. On return all are in free_ and stay there until ReleasePool.
  poolHeld_ = true;
  if (free_.size() == all_.size()) return;
  if (readersAwaited_) {
    // The callback runs without the lock, so that connections can come back meanwhile; the wait
    // below checks the count first and misses none of them.
    lock.unlock();
    readersAwaited_();
    lock.lock();
  }
  poolBack_.wait(lock, [this] { return free_.size() == all_.size(); });
}

void ServerStore::ReleasePool() {
  {
    std::lock_guard lock(poolMutex_);
    poolHeld_ = false;
  }
  // All of them, since several readers may have queued up while the pool was held and several
  // connections are free at once.
  poolFreed_.notify_all();
}

ServerStore::Lease::Lease(ServerStore& store) : store_(store) {
  // Inside a Reading of the same store the lease borrows its connection and leaves it alone at the
  // end. Taking a second one could block for good: with a pool of one, or with HoldPool waiting,
  // the thread would wait for what it holds itself.
  borrowed_ = held.store == &store_;
  // Before the connection is taken, so that a thread that has to wait here keeps none from the
  // others.
  if (!borrowed_) store_.AwaitOwnBatch();
  connection_ = borrowed_ ? static_cast<Connection*>(held.connection) : store_.TakeConnection();
}

ServerStore::Lease::~Lease() {
  if (!borrowed_) store_.GiveBack(connection_);
}

ServerStore::Reading::Reading(ServerStore& store) : store_(store) {
  // Nested in another Reading of this store: connection_ stays null, the destructor does nothing,
  // and the outer one ends the transaction.
  if (held.store == &store_) return;
  store_.AwaitOwnBatch();
  connection_ = store_.TakeConnection();
  // A deferred transaction: the first statement's read of the database lasts until the end.
  RunOnce(connection_->Prepared("BEGIN"));
  held = {&store_, connection_};
}

ServerStore::Reading::~Reading() {
  if (!connection_) return;
  // Cleared before the connection goes back, or a later Lease on this thread would use one that
  // another thread may have by then.
  held = {};
  // A statement that failed may have ended the transaction already.
  if (!sqlite3_get_autocommit(connection_->db)) RunOnce(connection_->Prepared("COMMIT"));
  // Still in a transaction means the COMMIT failed. The connection must not go back like that: the
  // next Reading's BEGIN would fail inside the open transaction.
  if (!sqlite3_get_autocommit(connection_->db)) RunOnce(connection_->Prepared("ROLLBACK"));
  store_.GiveBack(connection_);
}

ServerStore::~ServerStore() {
  // Called while the connections still exist; they are closed only after it. free_ holds bare
  // pointers into all_, so no Lease or Reading may outlive the store.
  StopLog();
  writer_.reset();
  all_.clear();
}

bool ServerStore::Exec(sqlite3* db, const char* sql, std::string* error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    if (error) *error = message ? message : "sqlite error";
    sqlite3_free(message);
    return false;
  }
  return true;
}

// A copy torn by cp or mv of a live database opens without a word, and then fails the calls that
// reach its damaged pages: it is looked at whole first (some 1 s for 400 MiB), with nothing written.
bool ServerStore::CheckDatabase(std::string* error) const {
  std::error_code ec;
  // No file is no damage: OpenConnections creates it. The error code keeps exists from throwing.
  if (!std::filesystem::exists(path_, ec)) return true;
  sqlite3* db = nullptr;
  std::string verdict;
  if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    // Closing the last connection to a database normally moves its write-ahead log into the main
    // file; switched off, so that the check leaves both as they were.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // A sound database gives the single row "ok". Otherwise up to eight findings come back, joined
    // with "; ", and anything but exactly "ok" counts as damage, including no row at all.
    Statement check(db, "PRAGMA quick_check(8)");
    int rc = SQLITE_ROW;
    while ((rc = check.Step()) == SQLITE_ROW) verdict += (verdict.empty() ? "" : "; ") + check.Text(0);
    if (rc != SQLITE_DONE) verdict = sqlite3_errmsg(db);
  } else {
    // A failed open usually still yields a handle, which has the message and has to be closed
    // below; null means there was not even memory for one.
    verdict = db ? sqlite3_errmsg(db) : "it cannot be opened";
  }
  sqlite3_close(db);
  if (verdict == "ok") return true;
  if (error) {
    *error = "the database " + path_ + " is damaged (" + verdict +
             "): the server does not start on it; put back a sound copy (a backup) or move it away";
  }
  return false;
}

bool ServerStore::Open(const std::string& path, std::string* error, int connections) {
  std::lock_guard lock(poolMutex_);
  if (!all_.empty()) {
    if (error) *error = "the store is open already";
    return false;
  }
  path_ = path;
  // Counts the readers' connections alone, and at least one: with none, the first read would wait
  // for ever.
  connections_ = std::max(1, connections);
  if (!CheckDatabase(error) || !OpenConnections(error) || !StartLog(error)) return false;
  // Only once all three steps have passed, so a store that failed to open lends nothing.
  for (const auto& connection : all_) free_.push_back(connection.get());
  checkpointer_ = std::thread([this] { Checkpoints(); });
  return true;
}

bool ServerStore::OpenConnections(std::string* error) {
  const std::string& path = path_;
  // The readers' connections, then the writers' one.
  for (int i = 0; i <= connections_; ++i) {
    sqlite3* db = nullptr;
    // Each connection is used by one thread at a time (the pool sees to it).
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
      if (error) *error = db ? sqlite3_errmsg(db) : "cannot open the database";
      sqlite3_close(db);
      return false;
    }
    // Owned from here on, so the early returns below need not close it; the failed open above has
    // to do so by hand.
    all_.push_back(std::make_unique<Connection>());
    all_.back()->db = db;
    // A statement that meets a lock held by another connection retries for up to five seconds
    // before it fails as busy.
    sqlite3_busy_timeout(db, 5000);
    // A player's document (some ten kilobytes) fits one page of a new database instead of a chain of
    // overflow pages, so a save writes one page; an existing database keeps its page size.
    if (i == 0 && !Exec(db, "PRAGMA page_size=16384", error)) return false;
    // SQLite keeps foreign key checks as a setting of the connection, not of the file, so each one
    // has to turn them on.
    if (!ConfigureLog(db, error) || !Exec(db, "PRAGMA foreign_keys=ON", error)) return false;
    // The tables and columns are in the file, so the first connection makes them for the rest.
    if (i > 0) continue;
    if (!Exec(db, kSchema, error)) return false;
    for (const AddedColumn& added : kAddedColumns) {
      // One row if the column is there. A new database has them all from kSchema and is not
      // altered.
      Statement info(db,
                     (std::string("SELECT 1 FROM pragma_table_info('") + added.table + "') WHERE name = ?").c_str());
      info.Bind(1, std::string(added.column));
      if (info.Step() == SQLITE_ROW) continue;
      std::string alter =
          std::string("ALTER TABLE ") + added.table + " ADD COLUMN " + added.column + " " + added.declaration;
      if (!Exec(db, alter.c_str(), error)) return false;
    }
  }
  // The last one opened leaves all_, which then counts just what the pool lends: for connections_
  // 8, nine are opened and eight stay. HoldPool and GiveBack rely on that count.
  writer_ = std::move(all_.back());
  all_.pop_back();
  return OpenLog(error);
}

ServerStore::Created ServerStore::CreateUser(const std::string& authorCode, const std::string& deviceId,
                                             const std::string& address, std::int64_t now, const GuestLimits& limits,
                                             std::int64_t* userId) {
  // Two limits apply: accounts made for the device within the window, and the tokens of the
  // address. A refusal returns before anything is written, so it costs no token.
  Write write(*this);
  if (!write.ok()) return Created::Failed;
  sqlite3* db = write.db();
  {
    Statement s(write, "SELECT COUNT(*) FROM guest_creations WHERE device_id = ? AND time > ?");
    s.Bind(1, deviceId).Bind(2, now - limits.deviceWindow);
    if (s.Step() != SQLITE_ROW) return Created::Failed;
    if (s.Int(0) >= limits.perDevice) return Created::Limited;
  }
  // The address's bucket: full when never seen, refilled by the time passed, one token a new account.
  const double burst = std::max(1, limits.addressBurst);
  // At least one second, since the time passed is divided by it.
  const double refill = static_cast<double>(std::max<std::int64_t>(1, limits.addressRefillSeconds));
  double tokens = burst;
  {
    Statement s(write, "SELECT tokens, updated FROM guest_buckets WHERE address = ?");
    s.Bind(1, address);
    if (s.Step() == SQLITE_ROW) {
      // With a burst of 64 and a refill of 180 s, 0.5 tokens left 270 s ago are 0.5 + 1.5 = 2.0
      // now. A clock set back adds nothing rather than taking tokens away, and no wait fills the
      // bucket past its burst.
      tokens = std::min(burst, s.Real(0) + static_cast<double>(std::max<std::int64_t>(0, now - s.Int(1))) / refill);
    }
  }
  if (tokens < 1.0) return Created::Limited;
  std::int64_t id = 0;
  {
    Statement bucket(write,
                     "INSERT INTO guest_buckets (address, tokens, updated) VALUES (?, ?, ?) "
                     "ON CONFLICT(address) DO UPDATE SET tokens = excluded.tokens, updated = excluded.updated");
    // The fraction is stored too, so time already waited towards the next token is not lost: 2.7
    // becomes 1.7.
    bucket.Bind(1, address).Bind(2, tokens - 1.0).Bind(3, now);
    if (bucket.Step() != SQLITE_DONE) return Created::Failed;
    Statement user(write, "INSERT INTO users (author_code, device_id, created) VALUES (?, ?, ?)");
    user.Bind(1, authorCode).Bind(2, deviceId).Bind(3, now);
    if (user.Step() != SQLITE_DONE) return Created::Failed;
    // Read before the next insert, which would replace it with the row id of the guest_creations
    // entry.
    id = sqlite3_last_insert_rowid(db);
    Statement mark(write, "INSERT INTO guest_creations (device_id, address, time) VALUES (?, ?, ?)");
    mark.Bind(1, deviceId).Bind(2, address).Bind(3, now);
    if (mark.Step() != SQLITE_DONE) return Created::Failed;
    // Rows past the device window count for nothing any more, nor do buckets that have refilled.
    Statement prune(write, "DELETE FROM guest_creations WHERE time <= ?");
    // The exact complement of the count above, which takes time > the same bound, so no row that
    // still counts is deleted.
    prune.Bind(1, now - limits.deviceWindow);
    Statement pruneBuckets(write, "DELETE FROM guest_buckets WHERE updated <= ?");
    // The time an empty bucket takes to fill, 64 * 180 = 11520 s in the example above. After it a
    // bucket is full whatever it held, the same as one never seen, so its row can go.
    pruneBuckets.Bind(1, now - static_cast<std::int64_t>(burst * refill));
    if (prune.Step() != SQLITE_DONE || pruneBuckets.Step() != SQLITE_DONE) return Created::Failed;
  }
  // The caller's userId is set only after this, so it never gets the id of an account that was not
  // stored.
  if (!write.Commit()) return Created::Failed;
  *userId = id;
  return Created::Yes;
}

bool ServerStore::CheckAuth(std::int64_t userId, std::string_view authorCode) {
  std::string stored;
  {
    // In a block of its own, so the connection is back in the pool before the comparison. An
    // unknown user and a failed read both end as false.
    Lease lease(*this);
    Statement s(lease, "SELECT author_code FROM users WHERE user_id = ?");
    s.Bind(1, userId);
    if (s.Step() != SQLITE_ROW) return false;
    stored = s.Text(0);
  }
  // Compared in constant time so the code cannot be guessed byte by byte from reply times.
  if (stored.size() != authorCode.size() || stored.empty()) return false;
  // Gathers the differing bits of all bytes: 'a' ^ 'b' is 3, and once set, a bit stays set, so the
  // loop needs no early exit.
  unsigned char diff = 0;
  for (std::size_t i = 0; i < stored.size(); ++i) diff |= static_cast<unsigned char>(stored[i] ^ authorCode[i]);
  return diff == 0;
}

std::optional<std::string> ServerStore::GetGameData(std::int64_t userId) {
  // Declared before the Statement, here and in the other reads, so that it is destroyed after it:
  // the statement is done with before the connection can pass to another thread.
  Lease lease(*this);
  Statement s(lease, "SELECT data FROM game_data WHERE user_id = ?");
  s.Bind(1, userId);
  if (s.Step() != SQLITE_ROW) return std::nullopt;
  return s.Text(0);
}

ServerStore::Saved ServerStore::SaveGameData(std::int64_t userId, std::string_view json, const Upload& upload,
                                             std::int64_t now, const ProgressRule& rule, std::int64_t* allowed) {
  // The account's age sets the bound on progress, the document's version decides whether it is
  // stored, and only then does the account's own progress move.
  Write write(*this);
  if (!write.ok()) return Saved::Failed;
  sqlite3* db = write.db();
  std::int64_t seen = -1;
  bool jump = false;
  bool createdAhead = false;
  {
    Statement s(write, "SELECT created, cleared_level FROM users WHERE user_id = ?");
    s.Bind(1, userId);
    if (s.Step() != SQLITE_ROW) return Saved::Failed;
    createdAhead = s.Int(0) > now;
    const std::int64_t age = createdAhead ? 0 : now - s.Int(0);
    // With an allowance of 10 and 20 s a level, an hour-old account may claim 10 + 3600 / 20 =
    // 190. Level 200 is then a jump if 150 was seen before, but not if 200 was.
    const std::int64_t bound = rule.allowanceLevels + age / std::max<std::int64_t>(1, rule.secondsPerLevel);
    seen = s.Int(1);
    if (allowed) *allowed = bound;
    // Progress the server accepted once stays accepted; only growth past what could be played is refused.
    jump = upload.clearedLevel > seen && upload.clearedLevel > bound;
  }
  // An account made while the clock ran ahead is as old as nothing now, and ages from here: judged
  // by its creation time, it would stay at the allowance until the clock caught up with it. Kept
  // even when the upload is refused, so the next one finds the account a little older.
  if (createdAhead) {
    Statement s(write, "UPDATE users SET created = ? WHERE user_id = ?");
    s.Bind(1, now).Bind(2, userId);
    if (s.Step() != SQLITE_DONE) return Saved::Failed;
  }
  // Without the new creation time there is nothing to commit. With it, the refusal has a change to
  // keep, and counts as Failed if that cannot be stored.
  if (jump) return createdAhead && !write.Commit() ? Saved::Failed : Saved::Jump;
  {
    // A newer version replaces the document, and an equal one passes only with the same text, as a
    // repeated upload. With version 7 stored, 8 is written and 7 with the same text passes, while
    // 6, or 7 with another text, changes no row.
    Statement s(write,
                "INSERT INTO game_data (user_id, data, updated, version) VALUES (?, ?, ?, ?) "
                "ON CONFLICT(user_id) DO UPDATE SET data = excluded.data, updated = excluded.updated, "
                "version = excluded.version WHERE excluded.version > game_data.version OR "
                "(excluded.version = game_data.version AND excluded.data = game_data.data)");
    s.Bind(1, userId).BindView(2, json).Bind(3, now).Bind(4, upload.version);
    if (s.Step() != SQLITE_DONE) return Saved::Failed;
    // Has to be read right after the step, before another statement changes the count. No row
    // changed means the WHERE of the upsert turned the upload down.
    if (sqlite3_changes(db) != 1) return Saved::Stale;
  }
  // MAX keeps the level from ever falling, as when an accepted upload claims less than was seen,
  // and COALESCE keeps the first group stored whatever later uploads bring.
  if (upload.clearedLevel > seen || upload.groupId) {
    Statement s(write,
                "UPDATE users SET cleared_level = MAX(cleared_level, ?), group_id = COALESCE(group_id, ?) "
                "WHERE user_id = ?");
    s.Bind(1, upload.clearedLevel);
    if (upload.groupId) s.Bind(2, static_cast<std::int64_t>(*upload.groupId));
    s.Bind(3, userId);
    if (s.Step() != SQLITE_DONE) return Saved::Failed;
  }
  if (!write.Commit()) return Saved::Failed;
  return Saved::Yes;
}

// An account that has uploaded no progress gives level -1, and one without a group gives group 0;
// nullopt is for an unknown user or a failed read.
std::optional<ServerStore::Progress> ServerStore::SeenProgress(std::int64_t userId) {
  Lease lease(*this);
  Statement s(lease, "SELECT cleared_level, COALESCE(group_id, 0) FROM users WHERE user_id = ?");
  s.Bind(1, userId);
  if (s.Step() != SQLITE_ROW) return std::nullopt;
  return Progress{s.Int(0), static_cast<int>(s.Int(1))};
}

std::int64_t ServerStore::AddCount(std::int64_t userId, const std::string& kind) {
  Write write(*this);
  if (!write.ok()) return -1;
  std::int64_t count = 0;
  {
    // Insert or increment and the new value come from one statement: the first call gives 1, the
    // next 2. So -1 cannot be mistaken for a count.
    Statement s(write,
                "INSERT INTO counters (user_id, kind, count) VALUES (?, ?, 1) "
                "ON CONFLICT(user_id, kind) DO UPDATE SET count = count + 1 RETURNING count");
    s.Bind(1, userId).Bind(2, kind);
    if (s.Step() != SQLITE_ROW) return -1;
    count = s.Int(0);
    // The row of RETURNING is not the end of the statement; it has to run to its end before the
    // commit.
    if (s.Step() != SQLITE_DONE) return -1;
  }
  if (!write.Commit()) return -1;
  return count;
}

std::vector<CashOutRecord> ServerStore::CashOuts(std::int64_t userId) {
  Lease lease(*this);
  // By id, the order they were added in: AddCashOut finds an entry by its place in this same
  // order.
  Statement s(lease,
              "SELECT cashout_type, amount, pp_account, email4gift, time, state FROM cash_outs "
              "WHERE user_id = ? ORDER BY id");
  s.Bind(1, userId);
  std::vector<CashOutRecord> out;
  while (s.Step() == SQLITE_ROW) {
    out.push_back({static_cast<int>(s.Int(0)), s.Int(1), s.Text(2), s.Text(3), s.Int(4), static_cast<int>(s.Int(5))});
  }
  return out;
}

ServerStore::Added ServerStore::AddCashOut(std::int64_t userId, const CashOutRecord& r, std::int64_t expectedCount,
                                           const CashOutCaps& caps) {
  // expectedCount is how many cash-outs the submission takes the user to have, and so the place
  // its own would get. A repeat is looked for first, then a stale count, then the caps, and only
  // what passes them all is inserted.
  Write write(*this);
  // One immediate transaction, so two submissions racing on the server's workers cannot both pass.
  if (!write.ok()) return Added::Failed;
  auto count = [&](const char* sql, auto&& bind) -> std::int64_t {
    Statement s(write, sql);
    bind(s);
    // A failed count becomes the largest number, which no cap lets through, so an error refuses
    // the cash-out instead of admitting it.
    return s.Step() == SQLITE_ROW ? s.Int(0) : std::numeric_limits<std::int64_t>::max();
  };
  bool repeated = false;
  {
    Statement s(write,
                "SELECT cashout_type, amount, pp_account, email4gift FROM cash_outs WHERE user_id = ? "
                "ORDER BY id LIMIT 1 OFFSET ?");
    s.Bind(1, userId).Bind(2, expectedCount);
    // With an expectedCount of 2, the offset finds the third cash-out, if there is one. If it
    // matches r, this is the same submission again. The count check would call it Stale, as there
    // are 3 by then, so this comes before it. The two zeros fill the time and state, which are not
    // read.
    repeated = s.Step() == SQLITE_ROW &&
               SameCashOut({static_cast<int>(s.Int(0)), s.Int(1), s.Text(2), s.Text(3), 0, 0}, r);
  }
  // Committed as a change of its own (with nothing in it), so that its answer waits for the disk too.
  if (repeated) return write.Commit() ? Added::Repeated : Added::Failed;
  if (count("SELECT COUNT(*) FROM cash_outs WHERE user_id = ?", [&](Statement& s) { s.Bind(1, userId); }) !=
      expectedCount) {
    return Added::Stale;
  }
  const std::int64_t since = r.time - caps.window;
  // Joined through users, so that several accounts on one device share a cap. Rows in state 2 are
  // left out, here and in the account check below.
  const std::int64_t sameDevice = count(
      "SELECT COUNT(*) FROM cash_outs c JOIN users u ON u.user_id = c.user_id "
      "WHERE u.device_id = (SELECT device_id FROM users WHERE user_id = ?) AND c.time > ? AND c.state != 2",
      [&](Statement& s) { s.Bind(1, userId).Bind(2, since); });
  if (sameDevice >= caps.perDevice) return Added::Capped;
  // The stored texts stay as the player wrote them, so their canonical form is taken here; the
  // window's cash-outs are read once for both of the record's accounts.
  const std::string keys[] = {PayAccountKey(r.ppAccount), PayAccountKey(r.email4gift)};
  // One count for each key. A past cash-out adds at most one to a key, even when both its accounts
  // match it.
  std::int64_t same[] = {0, 0};
  {
    Statement s(write, "SELECT pp_account, email4gift FROM cash_outs WHERE time > ? AND state != 2");
    s.Bind(1, since);
    int rc = SQLITE_ROW;
    while ((rc = s.Step()) == SQLITE_ROW) {
      const std::string pp = PayAccountKey(s.Text(0)), gift = PayAccountKey(s.Text(1));
      for (int k = 0; k < 2; ++k) {
        // An empty key matches nothing; otherwise all cash-outs that leave the same field blank
        // would count against each other.
        if (!keys[k].empty() && (pp == keys[k] || gift == keys[k])) ++same[k];
      }
    }
    // A read broken off midway has counted too few, so it must not go on to the caps.
    if (rc != SQLITE_DONE) return Added::Failed;
  }
  // With a cap of 2, two earlier ones in the window refuse the third; either account reaching its
  // cap is enough.
  if (same[0] >= caps.perPayAccount || same[1] >= caps.perPayAccount) return Added::Capped;
  {
    Statement s(write,
                "INSERT INTO cash_outs (user_id, cashout_type, amount, pp_account, email4gift, time, state) "
                "VALUES (?, ?, ?, ?, ?, ?, ?)");
    s.Bind(1, userId)
        .Bind(2, static_cast<std::int64_t>(r.cashoutType))
        .Bind(3, r.amount)
        .Bind(4, r.ppAccount)
        .Bind(5, r.email4gift)
        .Bind(6, r.time)
        .Bind(7, static_cast<std::int64_t>(r.state));
    if (s.Step() != SQLITE_DONE) return Added::Failed;
  }
  if (!write.Commit()) return Added::Failed;
  return Added::Yes;
}

// rowid settles the order of those created in the same second. The index orders_user, whose
// entries end in the rowid, gives this order without a sort.
const char* const ServerStore::kOrdersOfUser =
    "SELECT order_id, prod_id, platform_order, prod_price, prod_count, state FROM orders "
    "WHERE user_id = ? ORDER BY created, rowid";

std::vector<OrderRecord> ServerStore::Orders(std::int64_t userId) {
  std::vector<OrderRecord> out;
  EachOrder(userId, [&out](OrderRecord&& order) {
    out.push_back(std::move(order));
    return true;
  });
  return out;
}

// Hands over one row at a time, until take returns false. The connection stays lent out while take
// runs, so a slow take keeps it from other readers and makes HoldPool wait.
void ServerStore::EachOrder(std::int64_t userId, const std::function<bool(OrderRecord&&)>& take) {
  Lease lease(*this);
  Statement s(lease, kOrdersOfUser);
  s.Bind(1, userId);
  while (s.Step() == SQLITE_ROW &&
         take({s.Text(0), s.Text(1), s.Text(2), s.Real(3), s.Text(4), static_cast<int>(s.Int(5))})) {
  }
}

std::optional<OrderRecord> ServerStore::Order(std::int64_t userId, const std::string& orderId) {
  Lease lease(*this);
  // The user is part of the condition, so another player's order looks the same as one that does
  // not exist.
  Statement s(lease,
              "SELECT order_id, prod_id, platform_order, prod_price, prod_count, state FROM orders "
              "WHERE user_id = ? AND order_id = ?");
  s.Bind(1, userId).Bind(2, orderId);
  if (s.Step() != SQLITE_ROW) return std::nullopt;
  return OrderRecord{s.Text(0), s.Text(1), s.Text(2), s.Real(3), s.Text(4), static_cast<int>(s.Int(5))};
}

ServerStore::Marked ServerStore::MarkOrder(std::int64_t userId, const std::string& orderId) {
  Write write(*this);
  if (!write.ok()) return Marked::Failed;
  {
    Statement s(write, "UPDATE orders SET state = 1 WHERE user_id = ? AND order_id = ?");
    s.Bind(1, userId).Bind(2, orderId);
    if (s.Step() != SQLITE_DONE) return Marked::Failed;
    // SQLite counts the rows matched, even if the value was 1 already, so marking an order twice
    // gives Yes both times. Zero means no such order for this user.
    if (sqlite3_changes(write.db()) != 1) return Marked::Missing;
  }
  if (!write.Commit()) return Marked::Failed;
  return Marked::Yes;
}

ServerStore::Ordered ServerStore::CreateOrder(std::int64_t userId, const OrderRecord& o, std::int64_t now,
                                               OrderRecord* stored) {
  // The insert is tried first and the primary key tells whether the id is in use, so no lookup is
  // needed for a new order. A new order starts in state 0, whatever o.state says.
  Write write(*this);
  if (!write.ok()) return Ordered::Failed;
  bool taken = false;
  {
    Statement s(
        write,
        "INSERT INTO orders (order_id, user_id, prod_id, platform_order, prod_price, prod_count, state, created) "
        "VALUES (?, ?, ?, ?, ?, ?, 0, ?)");
    s.Bind(1, o.orderId).Bind(2, userId).Bind(3, o.prodId).Bind(4, o.platformOrder).Bind(5, o.prodPrice);
    s.Bind(6, o.prodCount).Bind(7, now);
    const int rc = s.Step();
    taken = rc == SQLITE_CONSTRAINT;
    if (!taken && rc != SQLITE_DONE) return Ordered::Failed;
  }
  if (taken) {
    Statement s(write,
                "SELECT prod_id, platform_order, prod_price, prod_count, state FROM orders "
                "WHERE order_id = ? AND user_id = ?");
    s.Bind(1, o.orderId).Bind(2, userId);
    // The id is in use, but not by an order of this user.
    if (s.Step() != SQLITE_ROW) return Ordered::Taken;
    OrderRecord found{o.orderId, s.Text(0), s.Text(1), s.Real(2), s.Text(3), static_cast<int>(s.Int(4))};
    // Only the same product, price and count make it a retry. The platform order is not compared;
    // the caller gets the stored one through stored, which is filled for a repeat alone.
    if (found.prodId != o.prodId || found.prodPrice != o.prodPrice || found.prodCount != o.prodCount) {
      return Ordered::Taken;
    }
    if (stored) *stored = std::move(found);
  }
  // A retry is committed as a change of its own (with nothing in it), so that its answer waits for
  // the disk as the order's did.
  if (!write.Commit()) return Ordered::Failed;
  return taken ? Ordered::Repeated : Ordered::Yes;
}

std::string ServerStore::QueryPlan(const char* sql) {
  Lease lease(*this);
  Statement s(lease.db(), (std::string("EXPLAIN QUERY PLAN ") + sql).c_str());
  // Text that does not compile gives an empty plan. The statement explained is not run, so its
  // parameters need no values.
  if (!s.ok()) return {};
  std::string plan;
  // The columns: id, parent, unused, detail.
  while (s.Step() == SQLITE_ROW) plan += s.Text(3) + "\n";
  return plan;
}

// Accepts an account that is blank, or a name, one '@' and a domain, with spaces skipped wherever
// they stand. A tab is not skipped and fails the character checks.
bool IsPlainPayAccount(std::string_view account) {
  std::string local, domain;
  bool seenAt = false;
  for (char c : account) {
    if (c == ' ') continue;
    if (c == '@') {
      if (seenAt) return false;
      seenAt = true;
      continue;
    }
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (seenAt) {
      if (!alnum && c != '-' && c != '.') return false;
      domain += c;
    } else {
      if (!alnum && std::string_view("!#$&'*+-/=?^_`{|}~.").find(c) == std::string_view::npos) return false;
      local += c;
    }
  }
  while (!domain.empty() && domain.back() == '.') domain.pop_back();
  // Both a name without '@' and an '@' with either side empty are refused; a domain of nothing but
  // dots was emptied above and counts as empty.
  return (!seenAt && local.empty()) || (seenAt && !local.empty() && !domain.empty());
}

// The form in which AddCashOut compares accounts: blanks go, letters become lower case, and a tag
// and the domain's final dots are cut. " A+b@C." becomes "a+b@c." and then "a@c".
std::string PayAccountKey(std::string_view account) {
  std::string key;
  for (char c : account) {
    if (!engine::IsAsciiBlank(c)) key += engine::AsciiLower(c);
  }
  const std::size_t at = key.rfind('@');
  // Without an '@' nothing more is cut; blank text gives the empty key that AddCashOut leaves
  // uncounted.
  if (at == std::string::npos) return key;
  std::string domain = key.substr(at + 1);
  while (!domain.empty() && domain.back() == '.') domain.pop_back();
  std::string local = key.substr(0, at);
  // A tag after '+' reaches the same mailbox; a name that is nothing but a tag stays as written.
  if (const std::size_t plus = local.find('+'); plus != std::string::npos && plus > 0) local.resize(plus);
  return local + "@" + domain;
}

}  // namespace qmserver
