// The store's log and what makes a write durable: the writers' turns and batches, the flushes
// that acknowledge them, the checkpoints that copy the log into the database and keep it within its
// bound, the check that the files are still the ones opened, and the recovery after a failure.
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
#include <utility>

#include "engine/log.h"
#include "server/store_statement.h"

namespace qmserver {

namespace {

using store::RunOnce;
using store::Statement;
using store::StepOnce;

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

bool IsFull(int rc) { return (rc & 0xff) == SQLITE_FULL; }

std::string MovedMessage(const std::string& path) {
  return "the database " + path +
         " is no longer the file the server opened (it was deleted or replaced): no write is acknowledged or "
         "taken until the file is back, and a restart opens whatever the path names then";
}

std::string LogMovedMessage(const std::string& path) {
  return "the database log " + path +
         "-wal is no longer the file the server opened (it was deleted or replaced): no write is acknowledged or "
         "taken until what it held is copied into the database and the log is made afresh";
}

// Changes one batch holds at most before it is committed, whoever is in line.
constexpr int kBatchChanges = 64;

}  // namespace

bool ServerStore::ConfigureLog(sqlite3* db, std::string* error) {
  return Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA wal_autocheckpoint=0;", error) &&
         Exec(db, kLogSizeLimit.c_str(), error);
}

bool ServerStore::OpenLog(std::string* error) {
  if (sqlite3_open_v2(path_.c_str(), &checkpointDb_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
      SQLITE_OK) {
    if (error) *error = "cannot open the database for its checkpoints";
    return false;
  }
  sqlite3_busy_timeout(checkpointDb_, 5000);
  // Until a connection has read the database it does not know the log is there, and its
  // checkpoints do nothing.
  if (!ConfigureLog(checkpointDb_, error)) return false;
  sqlite3_busy_handler(
      checkpointDb_,
      [](void* self, int tries) {
        if (tries >= kRestartWaits || static_cast<ServerStore*>(self)->readersOff_) return 0;
        std::this_thread::sleep_for(kRestartWait);
        return 1;
      },
      this);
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
          store->logStarts_.fetch_add(1);
          store->copiedFrames_.store(0);
          store->BoundLog();
        }
        if (store->CopyDue()) store->checkpointWake_.notify_one();
        return SQLITE_OK;
      },
      this);
  return true;
}

bool ServerStore::StartLog(std::string* error) {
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
  NoteLogFile();
  return true;
}

void ServerStore::StopLog() {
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
  if (logFd_ >= 0) ::close(logFd_);
  logFd_ = -1;
}


namespace {
// What the calls of this thread owe, for the store whose flushes are deferred.
struct ThreadOwes {
  const void* store = nullptr;
  ServerStore::Owed owed;
};
thread_local ThreadOwes owes;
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
    store_.batchFailed_ = std::make_shared<std::atomic<bool>>(false);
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
  std::shared_ptr<std::atomic<bool>> failed = store_.batchFailed_;
  EndTurn();
  if (store_.deferred_.load()) {
    // The acknowledgement waits for the batch's commit and its flush; the call goes on.
    if (owes.store != &store_) owes = {&store_, {}};
    ServerStore::Owed& owed = owes.owed;
    // A later batch than the one owed: that one has ended, and a failure of it fails the call.
    const bool earlierFailed = owed.commit != 0 && owed.commit != batch && owed.failed->load();
    owed = {batch, std::move(failed)};
    return !earlierFailed;
  }
  return store_.WaitFlushed({batch, std::move(failed)});
}

void ServerStore::AwaitBatch(std::uint64_t commit) {
  std::unique_lock lock(batchMutex_);
  batchDone_.wait(lock, [&] { return batchesEnded_ >= commit; });
}

void ServerStore::AwaitOwnBatch() {
  if (owes.store == this && owes.owed.commit != 0) AwaitBatch(owes.owed.commit);
}

void ServerStore::WantFlush(std::uint64_t commit) {
  {
    std::lock_guard lock(flushMutex_);
    wanted_ = std::max(wanted_, commit);
  }
  flushWanted_.notify_one();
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
  // Told before the batch counts as ended, and so before a flush can reach it.
  if (!ok) batchFailed_->store(true);
  {
    std::lock_guard lock(batchMutex_);
    batchesEnded_ = batch;
  }
  committed_.store(batch);
  batchDone_.notify_all();
  if (deferred_.load()) WantFlush(batch);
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

ServerStore::Owed ServerStore::TakeOwed() {
  if (owes.store != this) return {};
  return std::exchange(owes, {}).owed;
}

bool ServerStore::WaitFlushed(const Owed& owed) {
  if (owed.commit == 0) return true;
  AwaitBatch(owed.commit);
  return !owed.failed->load() && FlushTo(owed.commit);
}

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
    const bool logNamed = named && LogPathNamesLog();
    lock.lock();
    flushing_ = false;
    if (logNamed) {
      flushedTo_ = std::max(flushedTo_, target);
      flushedMark_.store(flushedTo_);
      flushed_.notify_all();
      if (deferred_.load() && onFlushed_) onFlushed_();
    } else if (named) {
      logMoved_.store(true);
      BreakLocked(LogMovedMessage(path_));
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

bool ServerStore::LogPathNamesLog() const {
  const std::uint64_t inode = logInode_.load();
  struct stat info {};
  return inode == 0 || (::stat((path_ + "-wal").c_str(), &info) == 0 &&
                        static_cast<std::uint64_t>(info.st_dev) == logDevice_.load() &&
                        static_cast<std::uint64_t>(info.st_ino) == inode);
}

void ServerStore::NoteLogFile() {
  struct stat info {};
  const bool known = ::stat((path_ + "-wal").c_str(), &info) == 0;
  logDevice_.store(known ? static_cast<std::uint64_t>(info.st_dev) : 0);
  logInode_.store(known ? static_cast<std::uint64_t>(info.st_ino) : 0);
}

void ServerStore::TellRecovery(const std::string& why) {
  if (why == toldRecovery_) return;
  toldRecovery_ = why;
  engine::Log::Error("Server", why);
}

// The connections still have the log open, deleted or not, and it alone holds what they committed
// since its last copy: it goes into the database (and the database to the disk) before any of them
// is closed. The next to open makes the log afresh, unless another file stands at its path, which
// it would take for the log.
bool ServerStore::CopyMovedLog() {
  int logged = 0, copied = 0;
  const int rc = sqlite3_wal_checkpoint_v2(writer_->db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
  bool ok = rc == SQLITE_OK && copied >= logged;
  if (ok) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    ok = fd >= 0 && SyncFile(fd) == 0;
    if (fd >= 0) ::close(fd);
  }
  if (!ok) {
    TellRecovery("the database log " + path_ + "-wal, no longer at its path, could not be copied into the database (" +
                 (rc == SQLITE_OK ? std::string(copied < logged ? "a reader outside the server holds it" : "no flush")
                                  : std::string(sqlite3_errstr(rc))) +
                 "): no write is taken until it is");
    return false;
  }
  struct stat info {};
  if (::stat((path_ + "-wal").c_str(), &info) == 0) {
    TellRecovery("another file stands at " + path_ + "-wal, where the server's log was: what the log held is in the "
                 "database, and no write is taken until that file is moved away");
    return false;
  }
  logMoved_.store(false);
  return true;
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
  if (logMoved_.load() && !CopyMovedLog()) {
    ReleasePool();
    return false;
  }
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
  NoteLogFile();
  toldRecovery_.clear();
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
  return logFrames_.load() - copiedFrames_.load() >= std::max(1, restartFrames_.load() / 2);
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
    // Each wake, ten a second when idle: a database or log deleted or replaced is told within a second.
    if (!moved_.load() && !PathNamesStore()) {
      moved_.store(true);
      std::lock_guard flush(flushMutex_);
      BreakLocked(MovedMessage(path_));
    } else if (!moved_.load() && !logMoved_.load() && !LogPathNamesLog()) {
      logMoved_.store(true);
      std::lock_guard flush(flushMutex_);
      BreakLocked(LogMovedMessage(path_));
    }
    // What a deleted log held is on no file a path names: it is copied in now, not at the next write.
    if (logMoved_.load() && broken_.load()) Recover();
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
      if (copyTried_) copyTried_(outcome == LogHeld::ByReader);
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
  const unsigned starts = logStarts_.load();
  int rc = sqlite3_wal_checkpoint_v2(checkpointDb_, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logged, &copied);
  if (copyReturned_) copyReturned_();
  NoteFull(rc);
  // Judged in the writers' turn, with no change under way: one begun beside the copy neither starts
  // over a log copied whole nor leaves it whole once it commits, and its frames are told only then.
  std::lock_guard turn(writeTurn_);
  // A commit meanwhile that started the log over counted it afresh: this count is of the frames of
  // a log no longer there, and kept it would hold off the next copy until the new log passed it.
  if (logStarts_.load() == starts) copiedFrames_.store(std::max(0, copied));
  if (rc != SQLITE_OK) {
    *failure = rc;
    return LogHeld::Failed;
  }
  const bool whole = copied >= logged;
  // Stopped short by a reader: one of the pool's is done by the next tick.
  if (!whole && !needed) return LogHeld::ByReader;
  const bool full = full_.load();
  CommitBatch();
  if (whole && !full && logFrames_.load() <= logged && logged <= restartFrames_.load()) return LogHeld::No;
  rc = StartLogOver(full, &logged, &copied);
  NoteFull(rc);
  if (rc == SQLITE_BUSY) {
    copiedFrames_.store(std::max(0, copied));
    if (!heldTold_ && logFrames_.load() > restartFrames_.load()) {
      heldTold_ = true;
      engine::Log::Warning("Server", "the database log " + path_ + "-wal is past its bound (" +
                                         std::to_string(LogBound() / 1024) +
                                         " KiB) and grows while a reader outside the server holds it: it starts over "
                                         "once the reader lets go, and past half the disk's room writes are refused");
    }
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
  if (heldTold_) {
    heldTold_ = false;
    engine::Log::Info("Server", "the database log " + path_ + "-wal started over: the reader outside the server let go");
  }
  EndRefusal();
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

void ServerStore::EndRefusal() {
  if (refusing_.exchange(false))
    engine::Log::Info("Server", "the database log " + path_ + "-wal is back under its limit; writes are taken again");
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
    EndRefusal();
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

}  // namespace qmserver
