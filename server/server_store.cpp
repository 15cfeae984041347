#include "server/server_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

#include "engine/ascii.h"
#include "engine/log.h"

namespace qmserver {

namespace {

// A prepared statement: one of a connection's kept statements, reset for its next use when done, or
// one prepared for a single use and finalized. Bind* take 1-based indexes as SQLite does.
class Statement {
 public:
  // `Source` is a Lease or a Write; `sql` is a literal, so its address names it.
  template <class Source>
  Statement(const Source& source, const char* sql)
      : stmt_(source.Prepared(sql)), live_(source.LiveStatements()), failure_(source.Failure()) {
    if (live_) ++*live_;
  }
  Statement(sqlite3* db, const char* sql) : owned_(true) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() {
    if (owned_) {
      sqlite3_finalize(stmt_);
    } else if (stmt_) {
      sqlite3_reset(stmt_);
      sqlite3_clear_bindings(stmt_);
    }
    if (live_) --*live_;
  }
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
  // Bound without a copy: the text must outlive the statement's steps.
  Statement& BindView(int i, std::string_view v) {
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
    return *this;
  }
  // SQLITE_ROW while rows come, SQLITE_DONE at the end.
  int Step() {
    const int rc = stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR;
    if (failure_ && rc != SQLITE_ROW && rc != SQLITE_DONE) *failure_ = rc;
    return rc;
  }
  std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
  double Real(int col) const { return sqlite3_column_double(stmt_, col); }
  std::string Text(int col) const {
    const auto* p = sqlite3_column_text(stmt_, col);
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)))
             : std::string();
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  bool owned_ = false;
  int* live_ = nullptr;     // the Write's count of its statements in use
  int* failure_ = nullptr;  // where the Write keeps the code of its change's last failed step
};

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

// The log's bound on a roomy disk: the checkpoints' thread has the log start over by then, and a
// restart cuts the file back to it. Each restart pauses the writers for the copy of what came during
// the last round's (a flush of the log and of the database), so the bound is as long as keeps those
// pauses rare beside a stream of writes. On a disk short of room the log takes at most a quarter of
// what is left (with its own length), and never more than half of it even while a reader outside
// holds it, so that copying it into the database always finds the room the copy needs; the bound
// leaves a few commits' pages however short the disk (kLeastLogFrames).
constexpr std::int64_t kLogBytes = 16 << 20;
constexpr int kLeastLogFrames = 8;
// A restart waits this long at most for the readers that read the log before it was copied: the
// pool's are a call's reads, and one that holds it longer is waited for by its end (StartLogOver).
constexpr int kRestartWaits = 100;
constexpr auto kRestartWait = std::chrono::microseconds(100);
// A frame of the log is a page and its header.
constexpr std::int64_t kFrameHeaderBytes = 24;
// A log started over or closed is cut back to its bound rather than keeping the length it reached.
const std::string kLogSizeLimit = "PRAGMA journal_size_limit=" + std::to_string(kLogBytes);

// Columns added since the first databases were written; a database from before gets them on open.
struct AddedColumn {
  const char* table;
  const char* column;
  const char* declaration;
};
constexpr AddedColumn kAddedColumns[] = {
    {"users", "cleared_level", "INTEGER NOT NULL DEFAULT -1"},
    {"users", "group_id", "INTEGER"},
    {"game_data", "version", "INTEGER NOT NULL DEFAULT 0"},
};

// Steps a statement that returns no rows and makes it ready for its next use; SQLITE_DONE when done.
int StepOnce(sqlite3_stmt* statement) {
  if (!statement) return SQLITE_ERROR;
  const int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  return rc;
}
bool RunOnce(sqlite3_stmt* statement) { return StepOnce(statement) == SQLITE_DONE; }

bool IsFull(int rc) { return (rc & 0xff) == SQLITE_FULL; }

std::string MovedMessage(const std::string& path) {
  return "the database " + path +
         " is no longer the file the server opened (it was deleted or replaced): no write is acknowledged or "
         "taken until the file is back, and a restart opens whatever the path names then";
}

// Changes one batch holds at most before it is committed, whoever is in line.
constexpr int kBatchChanges = 64;

}  // namespace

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
  for (auto& [text, kept] : statements) sqlite3_finalize(kept.statement);
  sqlite3_close(db);
}

namespace {
// The connection a Reading holds on this thread, and its store.
struct Held {
  const void* store = nullptr;
  void* connection = nullptr;
};
thread_local Held held;
}  // namespace

ServerStore::Connection* ServerStore::TakeConnection() {
  std::unique_lock lock(poolMutex_);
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
  poolHeld_ = true;
  if (free_.size() == all_.size()) return;
  if (readersAwaited_) {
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
  poolFreed_.notify_all();
}

ServerStore::Lease::Lease(ServerStore& store) : store_(store) {
  borrowed_ = held.store == &store_;
  connection_ = borrowed_ ? static_cast<Connection*>(held.connection) : store_.TakeConnection();
}

ServerStore::Lease::~Lease() {
  if (!borrowed_) store_.GiveBack(connection_);
}

ServerStore::Reading::Reading(ServerStore& store) : store_(store) {
  if (held.store == &store_) return;
  connection_ = store_.TakeConnection();
  // A deferred transaction: the first statement's read of the database lasts until the end.
  RunOnce(connection_->Prepared("BEGIN"));
  held = {&store_, connection_};
}

ServerStore::Reading::~Reading() {
  if (!connection_) return;
  held = {};
  // A statement that failed may have ended the transaction already.
  if (!sqlite3_get_autocommit(connection_->db)) RunOnce(connection_->Prepared("COMMIT"));
  if (!sqlite3_get_autocommit(connection_->db)) RunOnce(connection_->Prepared("ROLLBACK"));
  store_.GiveBack(connection_);
}

namespace {
// The commit the calls of this thread owe, for the store whose flushes are deferred.
struct Owed {
  const void* store = nullptr;
  std::uint64_t commit = 0;
};
thread_local Owed owed;
}  // namespace

ServerStore::Write::Write(ServerStore& store) : store_(store) {
  // After a failed flush nothing more goes into the log until the store has recovered.
  if (store_.broken_.load() && !store_.Recover()) return;
  // The log is copied and started over by the checkpoints' thread, never in a writer's turn; a
  // writer waits for it only when the log is past its limit (the thread fell behind, or a reader
  // outside the server holds the log) or the disk filled up.
  if ((store_.full_.load() || store_.logFrames_.load() > store_.limitFrames_.load()) && !store_.AwaitLogRoom()) return;
  ++store_.inLine_;
  turn_ = std::unique_lock(store_.writeTurn_);
  --store_.inLine_;
  // A failure that undid the whole batch ends it (its writers hear of it) before a new one starts.
  if (store_.batchOpen_ && sqlite3_get_autocommit(db())) store_.CommitBatch();
  if (!store_.batchOpen_) {
    store_.batchOpen_ = RunOnce(Prepared("BEGIN IMMEDIATE"));
    store_.batchChanges_ = 0;
  }
  open_ = store_.batchOpen_ && RunOnce(Prepared("SAVEPOINT change"));
}

ServerStore::Write::~Write() {
  if (!turn_.owns_lock()) return;  // committed
  if (open_) {
    store_.NoteFull(failure_);
    RunOnce(Prepared("ROLLBACK TO change"));
    RunOnce(Prepared("RELEASE change"));
  }
  EndTurn();
}

void ServerStore::Write::EndTurn() {
  // A batch is left open only for a writer already in line, who then ends it or passes it on.
  if (store_.batchOpen_ && (store_.inLine_.load() == 0 || store_.batchChanges_ >= kBatchChanges)) store_.CommitBatch();
  turn_.unlock();
}

bool ServerStore::Write::Commit() {
  if (!open_) return false;
  // The writers' statements are shared: none of this change's may still be in use once its turn ends.
  if (live_ > 0) {
    engine::Log::Error("Server", "a change was committed with its statements still in use; it is undone");
    return false;
  }
  open_ = false;
  if (const int rc = StepOnce(Prepared("RELEASE change")); rc != SQLITE_DONE) {
    store_.NoteFull(rc);
    RunOnce(Prepared("ROLLBACK TO change"));
    RunOnce(Prepared("RELEASE change"));
    EndTurn();
    return false;
  }
  ++store_.batchChanges_;
  const std::uint64_t batch = store_.batchesEnded_ + 1;
  EndTurn();
  {
    std::unique_lock lock(store_.batchMutex_);
    store_.batchDone_.wait(lock, [&] { return store_.batchesEnded_ >= batch; });
    const auto& failed = store_.failedBatches_;
    if (std::find(failed.begin(), failed.end(), batch) != failed.end()) return false;
  }
  if (!store_.deferred_.load()) return store_.FlushTo(batch);
  {
    std::unique_lock lock(store_.flushMutex_);
    if (store_.IsLost(batch)) return false;
    if (store_.flushedTo_ >= batch) return true;
    if (!store_.flushing_) {
      // No flush under way: this call leads one at once rather than hand it on to the store's thread.
      lock.unlock();
      return store_.FlushTo(batch);
    }
    store_.wanted_ = std::max(store_.wanted_, batch);
  }
  // One is under way: the acknowledgement waits for the next, and the call goes on.
  if (owed.store != &store_) owed = {&store_, 0};
  owed.commit = std::max(owed.commit, batch);
  store_.flushWanted_.notify_one();
  return true;
}

bool ServerStore::CommitBatch() {
  if (!batchOpen_) return true;
  batchOpen_ = false;
  sqlite3* db = writer_->db;
  // A failure that undid the whole transaction leaves the connection out of it.
  const int rc = sqlite3_get_autocommit(db) ? SQLITE_ABORT : StepOnce(writer_->Prepared("COMMIT"));
  const bool ok = rc == SQLITE_DONE;
  if (!ok) NoteFull(rc);
  if (!ok && !sqlite3_get_autocommit(db)) RunOnce(writer_->Prepared("ROLLBACK"));
  if (!ok)
    engine::Log::Error("Server", std::string("a batch of changes could not be committed: ") + sqlite3_errmsg(db));
  const std::uint64_t batch = batchesEnded_ + 1;
  {
    std::lock_guard lock(batchMutex_);
    batchesEnded_ = batch;
    if (!ok) {
      failedBatches_.push_back(batch);
      if (failedBatches_.size() > 64) failedBatches_.erase(failedBatches_.begin());
    }
  }
  committed_.store(batch);
  batchDone_.notify_all();
  return ok;
}

void ServerStore::NoteFull(int rc) {
  if (IsFull(rc)) full_.store(true);
}

void ServerStore::SetRoomProbe(RoomProbe room) { room_ = std::move(room); }

std::int64_t ServerStore::LogBound() const { return std::int64_t{restartFrames_.load()} * frameBytes_; }

std::int64_t ServerStore::RoomLeft() const {
  if (room_) return room_();
  const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
  struct statvfs disk {};
  // A file system that cannot tell leaves the log its whole bound.
  if (::statvfs(folder.empty() ? "." : folder.c_str(), &disk) != 0) return 4 * kLogBytes;
  return static_cast<std::int64_t>(disk.f_bavail) * static_cast<std::int64_t>(disk.f_frsize);
}

void ServerStore::BoundLog() {
  std::error_code ec;
  const auto length = std::filesystem::file_size(path_ + "-wal", ec);
  // The log writes over its own file: its length is room it has.
  const std::int64_t room = RoomLeft() + (ec ? 0 : static_cast<std::int64_t>(length));
  const auto pages = [&](std::int64_t bytes) {
    return static_cast<int>(std::clamp<std::int64_t>(bytes / frameBytes_, kLeastLogFrames,
                                                     std::numeric_limits<int>::max()));
  };
  const int frames = pages(std::min(kLogBytes, room / 4));
  restartFrames_.store(frames);
  limitFrames_.store(std::max(frames, pages(room / 2)));
  // The file is cut to the bound too when the log starts over, or its length keeps room the
  // database may need.
  const std::string limit = "PRAGMA journal_size_limit=" + std::to_string(32 + (frames + 1) * frameBytes_);
  Exec(writer_->db, limit.c_str(), nullptr);
}

// A flush of a file that grew writes its length too (here 2.5 ms against 1.0 within the file), and
// a log emptied at the start would grow for its whole first bound's worth of writes. Zeros past the
// log's end read as no frame at all.
void ServerStore::LengthenLog() {
  const int fd = ::open((path_ + "-wal").c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  const std::int64_t length = 32 + (std::int64_t{restartFrames_.load()} + 1) * frameBytes_;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size < length) {
    const std::string zeros(std::size_t{1} << 20, '\0');
    const auto chunk = static_cast<std::int64_t>(zeros.size());
    for (std::int64_t at = info.st_size; at < length;) {
      const auto n = static_cast<std::size_t>(std::min(length - at, chunk));
      if (::pwrite(fd, zeros.data(), n, at) != static_cast<ssize_t>(n)) break;
      at += static_cast<std::int64_t>(n);
    }
    SyncFile(fd);
  }
  ::close(fd);
}

std::uint64_t ServerStore::TakeOwed() {
  if (owed.store != this) return 0;
  const std::uint64_t commit = owed.commit;
  owed = {};
  return commit;
}

bool ServerStore::WaitFlushed(std::uint64_t commit) { return commit == 0 || FlushTo(commit); }

void ServerStore::SetFileSync(FileSync sync) { sync_ = std::move(sync); }

int ServerStore::SyncFile(int fd) const { return sync_ ? sync_(fd) : ::fdatasync(fd); }

void ServerStore::LimitPages(std::int64_t pages) {
  std::lock_guard turn(writeTurn_);
  CommitBatch();
  const std::string pragma = "PRAGMA max_page_count = " + std::to_string(pages > 0 ? pages : 4294967294LL);
  Exec(writer_->db, pragma.c_str(), nullptr);
}

void ServerStore::DeferFlushes(std::function<void()> flushed) {
  std::lock_guard lock(flushMutex_);
  if (flusher_.joinable()) return;
  onFlushed_ = std::move(flushed);
  deferred_.store(true);
  flusher_ = std::thread([this] { Flushes(); });
}

void ServerStore::EndDeferredFlushes() {
  {
    std::lock_guard lock(flushMutex_);
    flusherStopping_ = true;
  }
  flushWanted_.notify_all();
  if (flusher_.joinable()) flusher_.join();
  std::lock_guard lock(flushMutex_);
  deferred_.store(false);
  onFlushed_ = nullptr;
  flusherStopping_ = false;
}

void ServerStore::Flushes() {
  std::unique_lock lock(flushMutex_);
  for (;;) {
    // After a failed flush what is owed is lost (LostTo) until a write has the store recover.
    flushWanted_.wait(lock, [this] { return flusherStopping_ || (wanted_ > flushedTo_ && !broken_.load()); });
    if (wanted_ <= flushedTo_ || broken_.load()) return;  // stopping with nothing to flush
    const std::uint64_t target = wanted_;
    lock.unlock();
    FlushTo(target);  // which tells, whoever flushes
    lock.lock();
  }
}

// Group commit: the first writer to find the log unflushed flushes it for every commit made so far;
// those that come while it flushes wait for it and then, if theirs came too late, for the next.
// A failed flush proves nothing of what the log held since the last good one, nor does a later good
// one (the kernel may have dropped the pages it could not write): from then on nothing past the
// last good flush counts as on the disk until the store has recovered.
bool ServerStore::FlushTo(std::uint64_t commit) {
  std::unique_lock lock(flushMutex_);
  // While the store is broken every commit past the last good flush is lost.
  while (!IsLost(commit) && flushedTo_ < commit) {
    if (flushing_) {
      flushed_.wait(lock);
      continue;
    }
    flushing_ = true;
    const std::uint64_t target = committed_.load();
    lock.unlock();
    if (logFd_ < 0) logFd_ = ::open((path_ + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = logFd_ >= 0 && SyncFile(logFd_) == 0;
    const int failure = synced ? 0 : errno;
    // A file deleted or replaced under the store takes its writes with it (a restart opens what the
    // path names): one look at the path a flush.
    const bool named = synced && PathNamesStore();
    lock.lock();
    flushing_ = false;
    if (named) {
      flushedTo_ = std::max(flushedTo_, target);
      flushedMark_.store(flushedTo_);
      flushed_.notify_all();
      if (deferred_.load() && onFlushed_) onFlushed_();
    } else if (synced) {
      moved_.store(true);
      BreakLocked(MovedMessage(path_));
    } else {
      BreakLocked("the database log " + path_ + "-wal could not be flushed to the disk (" + std::strerror(failure) +
                  "): what it took since the last flush is answered as failed, and no write is taken until the "
                  "database has been reopened and its log recovered");
    }
  }
  return !IsLost(commit);
}

void ServerStore::BreakLocked(const std::string& why) {
  if (!broken_.load()) lostAfter_.store(flushedTo_);
  broken_.store(true);
  engine::Log::Error("Server", why);
  flushed_.notify_all();
  if (deferred_.load() && onFlushed_) onFlushed_();
}

bool ServerStore::PathNamesStore() const {
  struct stat info {};
  return ::stat(path_.c_str(), &info) == 0 && static_cast<std::uint64_t>(info.st_dev) == dbDevice_ &&
         static_cast<std::uint64_t>(info.st_ino) == dbInode_;
}

void ServerStore::KeepLogOnClose() {
  for (const auto& connection : all_) sqlite3_db_config(connection->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (writer_) sqlite3_db_config(writer_->db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (checkpointDb_) sqlite3_db_config(checkpointDb_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

bool ServerStore::Recover() {
  std::lock_guard recovering(recoverMutex_);
  if (!broken_.load()) return true;
  // Reopening the path would open another database, or make an empty one: the file must be back first.
  if (moved_.load()) {
    if (!PathNamesStore()) return false;
    moved_.store(false);
  }
  std::lock_guard checkpointing(checkpointUse_);
  std::unique_lock turn(writeTurn_);
  // An open batch ends first; its writers hear that it is not on the disk.
  CommitBatch();
  HoldPool();
  std::unique_lock pool(poolMutex_);
  // Every connection closes without a checkpoint: the view of the log they share may hold pages
  // the disk never got. Once none is open, the next to open rebuilds it from the log file itself,
  // whose checksums end it at the first frame that did not arrive whole.
  KeepLogOnClose();
  free_.clear();
  all_.clear();
  writer_.reset();
  sqlite3_close(checkpointDb_);
  checkpointDb_ = nullptr;
  {
    std::lock_guard flush(flushMutex_);
    if (logFd_ >= 0) ::close(logFd_);
    logFd_ = -1;
  }
  std::string error;
  if (!OpenConnections(&error)) {
    // Without connections the store can answer nothing at all.
    engine::Log::Error("Server", "the database " + path_ + " could not be reopened after a failed flush (" + error +
                                     "); the server stops and must be restarted");
    std::abort();
  }
  for (const auto& connection : all_) free_.push_back(connection.get());
  pool.unlock();
  ReleasePool();
  // What the log file holds goes into the database, and both are flushed: then every commit the
  // connections see again is on the disk.
  bool ok = sqlite3_wal_checkpoint_v2(writer_->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr) == SQLITE_OK;
  for (const std::string& file : {path_, path_ + "-wal"}) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ok = ok && fd >= 0 && SyncFile(fd) == 0;
    if (fd >= 0) ::close(fd);
  }
  if (!ok) {
    engine::Log::Error("Server", "the database " + path_ + " still cannot be flushed to the disk; no write is taken");
    return false;
  }
  std::lock_guard flush(flushMutex_);
  lostTo_.store(committed_.load());
  flushedTo_ = std::max(flushedTo_, committed_.load());
  flushedMark_.store(flushedTo_);
  broken_.store(false);
  flushed_.notify_all();
  if (deferred_.load() && onFlushed_) onFlushed_();
  engine::Log::Info("Server", "the database " + path_ + " was reopened and its log recovered; writes are taken again");
  return true;
}

// Half the bound logged since the last copy: the writer who starts the log over then finds at most
// half of it left to copy, and each time round the log costs one copy beside the writers (each copy
// flushes the log and the database) rather than one a commit.
bool ServerStore::CopyDue() const {
  const int frames = logFrames_.load();
  int copied = copiedFrames_.load();
  // A copy told after the log started over counts a log that is no longer there.
  if (copied > frames) copied = 0;
  return frames - copied >= std::max(1, restartFrames_.load() / 2);
}

void ServerStore::Checkpoints() {
  std::unique_lock lock(checkpointMutex_);
  std::uint64_t seen = committed_.load();
  // While a reader holds the log, commits do not wake the thread: it tries again at each tick.
  bool held = false;
  auto woken = [&] { return stopping_ || roundWanted_ || (!held && committed_.load() != seen && CopyDue()); };
  for (;;) {
    checkpointWake_.wait_for(lock, std::chrono::milliseconds(100), woken);
    if (stopping_) return;
    const bool past = logFrames_.load() > restartFrames_.load();
    const bool needed = roundWanted_ || past;
    const bool round = needed || held || (committed_.load() != seen && CopyDue());
    roundWanted_ = false;
    roundRunning_ = round;
    lock.unlock();
    // Each wake, ten a second when idle: a database deleted or replaced is told within a second.
    if (!moved_.load() && !PathNamesStore()) {
      moved_.store(true);
      std::lock_guard flush(flushMutex_);
      BreakLocked(MovedMessage(path_));
    }
    LogHeld outcome = LogHeld::No;
    int failure = 0;
    if (round) {
      seen = committed_.load();
      outcome = CopyLog(needed, &failure);
      held = outcome != LogHeld::No;
    }
    lock.lock();
    if (round) {
      lastHeld_ = outcome;
      lastFailure_ = failure;
      roundRunning_ = false;
      ++roundsDone_;
      roundDone_.notify_all();
    }
  }
}

// The log is copied beside the writers. A log copied whole starts over by itself at the next batch
// (unless one of the pool's readers still reads it then); one that took commits while it was copied
// does not, and under a steady stream of writes it never would: it is started over in a pause
// between two batches, which copies what came meanwhile. The pool's own readers are waited for once
// the log is past its bound (each is a call's reads); a reader outside the server that holds the
// log is not: the log grows until it lets go.
ServerStore::LogHeld ServerStore::CopyLog(bool needed, int* failure) {
  std::lock_guard using_(checkpointUse_);
  // After a failed flush the log's pages are not copied on the old view of it (the recovery reads it afresh).
  if (broken_.load()) return LogHeld::No;
  int logged = 0, copied = 0;
  int rc = sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
  copiedFrames_.store(std::max(0, copied));
  NoteFull(rc);
  if (rc != SQLITE_OK) {
    *failure = rc;
    return LogHeld::Failed;
  }
  const bool whole = copied >= logged;
  // Stopped short by a reader: one of the pool's is done by the next tick.
  if (!whole && !needed) return LogHeld::ByReader;
  const bool full = full_.load();
  // Judged in the writers' turn, with no change under way: one begun beside the copy neither starts
  // over a log copied whole nor leaves it whole once it commits, and its frames are told only then.
  std::lock_guard turn(writeTurn_);
  CommitBatch();
  if (whole && !full && logFrames_.load() <= logged && logged <= restartFrames_.load()) return LogHeld::No;
  rc = StartLogOver(full, &logged, &copied);
  NoteFull(rc);
  if (rc == SQLITE_BUSY) {
    copiedFrames_.store(std::max(0, copied));
    return LogHeld::OutsideReader;
  }
  if (rc != SQLITE_OK) {
    copiedFrames_.store(std::max(0, copied));
    *failure = rc;
    return LogHeld::Failed;
  }
  logFrames_.store(0);
  copiedFrames_.store(0);
  BoundLog();
  if (!full) return LogHeld::No;
  full_.store(false);
  engine::Log::Info("Server", "the database " + path_ + " had run out of room; its log is copied in and emptied, and " +
                                  "started over by " + std::to_string(restartFrames_.load()) + " pages from now on");
  return LogHeld::No;
}

int ServerStore::StartLogOver(bool full, int* logged, int* copied) {
  // On a disk that filled up the log's length is room the next writes need: the file is cut to nothing.
  const int mode = full ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_RESTART;
  int rc = sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, mode, logged, copied);
  if (rc != SQLITE_BUSY) return rc;
  // A reader of the pool may still read the log (on a loaded machine one can outlast any wait):
  // once every one is back none reads it, and one that starts meanwhile waits, so what still holds
  // the log is a reader outside the server.
  HoldPool();
  readersOff_ = true;
  rc = sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, mode, logged, copied);
  readersOff_ = false;
  ReleasePool();
  return rc;
}

bool ServerStore::AwaitLogRoom() {
  std::unique_lock lock(checkpointMutex_);
  // A round under way may have looked at the log before this writer came: the next one counts.
  const std::uint64_t after = roundsDone_ + (roundRunning_ ? 2 : 1);
  roundWanted_ = true;
  checkpointWake_.notify_one();
  roundDone_.wait(lock, [&] { return stopping_ || roundsDone_ >= after; });
  const bool stopping = stopping_;
  const LogHeld held = lastHeld_;
  const int failure = lastFailure_;
  lock.unlock();
  // A disk that is still full is for the write to find out; a log past its limit would be one too long to copy.
  if (!stopping && logFrames_.load() <= limitFrames_.load()) {
    if (refusing_.exchange(false))
      engine::Log::Info("Server", "the database log " + path_ + "-wal is back under its limit; writes are taken again");
    return true;
  }
  if (!refusing_.exchange(true)) {
    std::string why = "cannot start over";
    if (held == LogHeld::OutsideReader) why += " while a reader outside the server holds it";
    if (held == LogHeld::Failed) why = std::string("could not be copied into the database (") + sqlite3_errstr(failure) + ")";
    engine::Log::Error("Server", "the database log " + path_ + "-wal is past its limit (" +
                                     std::to_string(std::int64_t{limitFrames_.load()} * frameBytes_ / 1024) +
                                     " KiB, half the disk's room) and " + why + ": writes are refused until it can");
  }
  return false;
}

ServerStore::~ServerStore() {
  EndDeferredFlushes();
  {
    std::lock_guard lock(checkpointMutex_);
    stopping_ = true;
  }
  checkpointWake_.notify_all();
  if (checkpointer_.joinable()) checkpointer_.join();
  // Broken: the next start recovers from the log file rather than this view of it.
  if (broken_.load()) KeepLogOnClose();
  if (checkpointDb_) sqlite3_close(checkpointDb_);
  if (writer_) {
    std::lock_guard turn(writeTurn_);
    CommitBatch();
  }
  writer_.reset();
  all_.clear();
  if (logFd_ >= 0) ::close(logFd_);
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

bool ServerStore::Open(const std::string& path, std::string* error, int connections) {
  std::lock_guard lock(poolMutex_);
  if (!all_.empty()) {
    if (error) *error = "the store is open already";
    return false;
  }
  path_ = path;
  connections_ = std::max(1, connections);
  if (!OpenConnections(error)) return false;
  struct stat info {};
  if (::stat(path_.c_str(), &info) != 0) {
    if (error) *error = "the database " + path_ + " cannot be looked at: " + std::strerror(errno);
    return false;
  }
  dbDevice_ = static_cast<std::uint64_t>(info.st_dev);
  dbInode_ = static_cast<std::uint64_t>(info.st_ino);
  // What the log holds from before (the schema's pages, or the last run's writes when it could not
  // copy them at its close) goes into the database first; on a full disk the first write tries again.
  NoteFull(sqlite3_wal_checkpoint_v2(writer_->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr));
  BoundLog();
  LengthenLog();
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
    all_.push_back(std::make_unique<Connection>());
    all_.back()->db = db;
    sqlite3_busy_timeout(db, 5000);
    // A player's document (some ten kilobytes) fits one page of a new database instead of a chain of
    // overflow pages, so a save writes one page; an existing database keeps its page size.
    if (i == 0 && !Exec(db, "PRAGMA page_size=16384", error)) return false;
    if (!Exec(
            db,
            "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON; PRAGMA wal_autocheckpoint=0;",
            error) ||
        !Exec(db, kLogSizeLimit.c_str(), error)) {
      return false;
    }
    if (i > 0) continue;
    if (!Exec(db, kSchema, error)) return false;
    for (const AddedColumn& added : kAddedColumns) {
      Statement info(db,
                     (std::string("SELECT 1 FROM pragma_table_info('") + added.table + "') WHERE name = ?").c_str());
      info.Bind(1, std::string(added.column));
      if (info.Step() == SQLITE_ROW) continue;
      std::string alter =
          std::string("ALTER TABLE ") + added.table + " ADD COLUMN " + added.column + " " + added.declaration;
      if (!Exec(db, alter.c_str(), error)) return false;
    }
  }
  if (sqlite3_open_v2(path.c_str(), &checkpointDb_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    if (error) *error = "cannot open the database for its checkpoints";
    return false;
  }
  sqlite3_busy_timeout(checkpointDb_, 5000);
  // Until a connection has read the database it does not know the log is there, and its
  // checkpoints do nothing.
  if (!Exec(checkpointDb_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", error) ||
      !Exec(checkpointDb_, kLogSizeLimit.c_str(), error)) {
    return false;
  }
  sqlite3_busy_handler(
      checkpointDb_,
      [](void* self, int tries) {
        if (tries >= kRestartWaits || static_cast<ServerStore*>(self)->readersOff_) return 0;
        std::this_thread::sleep_for(kRestartWait);
        return 1;
      },
      this);
  writer_ = std::move(all_.back());
  all_.pop_back();
  Statement pageSize(writer_->db, "PRAGMA page_size");
  frameBytes_ = (pageSize.Step() == SQLITE_ROW && pageSize.Int(0) > 0 ? pageSize.Int(0) : 4096) + kFrameHeaderBytes;
  // Told of the log's length after each commit, so that a fast stream of writes has it copied
  // before it grows long rather than at the next tick.
  sqlite3_wal_hook(
      writer_->db,
      [](void* self, sqlite3*, const char*, int frames) {
        auto* store = static_cast<ServerStore*>(self);
        // A log the checkpoints copied whole starts over at the next commit by itself, with no writer
        // past the bound to start it: its bound is worked out afresh then too, or one lowered by a
        // full disk could stay lowered once the room is back.
        if (frames < store->logFrames_.exchange(frames)) {
          store->copiedFrames_.store(0);
          store->BoundLog();
        }
        if (store->CopyDue()) store->checkpointWake_.notify_one();
        return SQLITE_OK;
      },
      this);
  return true;
}

ServerStore::Created ServerStore::CreateUser(const std::string& authorCode, const std::string& deviceId,
                                             const std::string& address, std::int64_t now, const GuestLimits& limits,
                                             std::int64_t* userId) {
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
  const double refill = static_cast<double>(std::max<std::int64_t>(1, limits.addressRefillSeconds));
  double tokens = burst;
  {
    Statement s(write, "SELECT tokens, updated FROM guest_buckets WHERE address = ?");
    s.Bind(1, address);
    if (s.Step() == SQLITE_ROW) {
      tokens = std::min(burst, s.Real(0) + static_cast<double>(std::max<std::int64_t>(0, now - s.Int(1))) / refill);
    }
  }
  if (tokens < 1.0) return Created::Limited;
  std::int64_t id = 0;
  {
    Statement bucket(write,
                     "INSERT INTO guest_buckets (address, tokens, updated) VALUES (?, ?, ?) "
                     "ON CONFLICT(address) DO UPDATE SET tokens = excluded.tokens, updated = excluded.updated");
    bucket.Bind(1, address).Bind(2, tokens - 1.0).Bind(3, now);
    if (bucket.Step() != SQLITE_DONE) return Created::Failed;
    Statement user(write, "INSERT INTO users (author_code, device_id, created) VALUES (?, ?, ?)");
    user.Bind(1, authorCode).Bind(2, deviceId).Bind(3, now);
    if (user.Step() != SQLITE_DONE) return Created::Failed;
    id = sqlite3_last_insert_rowid(db);
    Statement mark(write, "INSERT INTO guest_creations (device_id, address, time) VALUES (?, ?, ?)");
    mark.Bind(1, deviceId).Bind(2, address).Bind(3, now);
    if (mark.Step() != SQLITE_DONE) return Created::Failed;
    // Rows past the device window count for nothing any more, nor do buckets that have refilled.
    Statement prune(write, "DELETE FROM guest_creations WHERE time <= ?");
    prune.Bind(1, now - limits.deviceWindow);
    Statement pruneBuckets(write, "DELETE FROM guest_buckets WHERE updated <= ?");
    pruneBuckets.Bind(1, now - static_cast<std::int64_t>(burst * refill));
    if (prune.Step() != SQLITE_DONE || pruneBuckets.Step() != SQLITE_DONE) return Created::Failed;
  }
  if (!write.Commit()) return Created::Failed;
  *userId = id;
  return Created::Yes;
}

bool ServerStore::CheckAuth(std::int64_t userId, std::string_view authorCode) {
  std::string stored;
  {
    Lease lease(*this);
    Statement s(lease, "SELECT author_code FROM users WHERE user_id = ?");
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
  Lease lease(*this);
  Statement s(lease, "SELECT data FROM game_data WHERE user_id = ?");
  s.Bind(1, userId);
  if (s.Step() != SQLITE_ROW) return std::nullopt;
  return s.Text(0);
}

ServerStore::Saved ServerStore::SaveGameData(std::int64_t userId, std::string_view json, const Upload& upload,
                                             std::int64_t now, const ProgressRule& rule, std::int64_t* allowed) {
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
  if (jump) return createdAhead && !write.Commit() ? Saved::Failed : Saved::Jump;
  {
    Statement s(write,
                "INSERT INTO game_data (user_id, data, updated, version) VALUES (?, ?, ?, ?) "
                "ON CONFLICT(user_id) DO UPDATE SET data = excluded.data, updated = excluded.updated, "
                "version = excluded.version WHERE excluded.version > game_data.version OR "
                "(excluded.version = game_data.version AND excluded.data = game_data.data)");
    s.Bind(1, userId).BindView(2, json).Bind(3, now).Bind(4, upload.version);
    if (s.Step() != SQLITE_DONE) return Saved::Failed;
    if (sqlite3_changes(db) != 1) return Saved::Stale;
  }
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
    Statement s(write,
                "INSERT INTO counters (user_id, kind, count) VALUES (?, ?, 1) "
                "ON CONFLICT(user_id, kind) DO UPDATE SET count = count + 1 RETURNING count");
    s.Bind(1, userId).Bind(2, kind);
    if (s.Step() != SQLITE_ROW) return -1;
    count = s.Int(0);
    if (s.Step() != SQLITE_DONE) return -1;
  }
  if (!write.Commit()) return -1;
  return count;
}

std::vector<CashOutRecord> ServerStore::CashOuts(std::int64_t userId) {
  Lease lease(*this);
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
  Write write(*this);
  // One immediate transaction, so two submissions racing on the server's workers cannot both pass.
  if (!write.ok()) return Added::Failed;
  auto count = [&](const char* sql, auto&& bind) -> std::int64_t {
    Statement s(write, sql);
    bind(s);
    return s.Step() == SQLITE_ROW ? s.Int(0) : std::numeric_limits<std::int64_t>::max();
  };
  bool repeated = false;
  {
    Statement s(write,
                "SELECT cashout_type, amount, pp_account, email4gift FROM cash_outs WHERE user_id = ? "
                "ORDER BY id LIMIT 1 OFFSET ?");
    s.Bind(1, userId).Bind(2, expectedCount);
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
  const std::int64_t sameDevice = count(
      "SELECT COUNT(*) FROM cash_outs c JOIN users u ON u.user_id = c.user_id "
      "WHERE u.device_id = (SELECT device_id FROM users WHERE user_id = ?) AND c.time > ? AND c.state != 2",
      [&](Statement& s) { s.Bind(1, userId).Bind(2, since); });
  if (sameDevice >= caps.perDevice) return Added::Capped;
  // The stored texts stay as the player wrote them, so their canonical form is taken here; the
  // window's cash-outs are read once for both of the record's accounts.
  const std::string keys[] = {PayAccountKey(r.ppAccount), PayAccountKey(r.email4gift)};
  std::int64_t same[] = {0, 0};
  {
    Statement s(write, "SELECT pp_account, email4gift FROM cash_outs WHERE time > ? AND state != 2");
    s.Bind(1, since);
    int rc = SQLITE_ROW;
    while ((rc = s.Step()) == SQLITE_ROW) {
      const std::string pp = PayAccountKey(s.Text(0)), gift = PayAccountKey(s.Text(1));
      for (int k = 0; k < 2; ++k) {
        if (!keys[k].empty() && (pp == keys[k] || gift == keys[k])) ++same[k];
      }
    }
    if (rc != SQLITE_DONE) return Added::Failed;
  }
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
    if (sqlite3_changes(write.db()) != 1) return Marked::Missing;
  }
  if (!write.Commit()) return Marked::Failed;
  return Marked::Yes;
}

ServerStore::Ordered ServerStore::CreateOrder(std::int64_t userId, const OrderRecord& o, std::int64_t now,
                                               OrderRecord* stored) {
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
    if (s.Step() != SQLITE_ROW) return Ordered::Taken;
    OrderRecord found{o.orderId, s.Text(0), s.Text(1), s.Real(2), s.Text(3), static_cast<int>(s.Int(4))};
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
  if (!s.ok()) return {};
  std::string plan;
  // The columns: id, parent, unused, detail.
  while (s.Step() == SQLITE_ROW) plan += s.Text(3) + "\n";
  return plan;
}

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
  return (!seenAt && local.empty()) || (seenAt && !local.empty() && !domain.empty());
}

std::string PayAccountKey(std::string_view account) {
  std::string key;
  for (char c : account) {
    if (!engine::IsAsciiBlank(c)) key += engine::AsciiLower(c);
  }
  const std::size_t at = key.rfind('@');
  if (at == std::string::npos) return key;
  std::string domain = key.substr(at + 1);
  while (!domain.empty() && domain.back() == '.') domain.pop_back();
  std::string local = key.substr(0, at);
  // A tag after '+' reaches the same mailbox; a name that is nothing but a tag stays as written.
  if (const std::size_t plus = local.find('+'); plus != std::string::npos && plus > 0) local.resize(plus);
  return local + "@" + domain;
}

}  // namespace qmserver
