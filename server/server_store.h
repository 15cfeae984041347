#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace qmserver {

struct CashOutRecord {
  int cashoutType = 0;
  std::int64_t amount = 0;
  std::string ppAccount;
  std::string email4gift;
  std::int64_t time = 0;
  int state = 0;  // 0 processing, 1 paid, 2 failed
};

// Whether two cash-outs are one submission: the same type, amount and accounts as written.
inline bool SameCashOut(const CashOutRecord& a, const CashOutRecord& b) {
  return a.cashoutType == b.cashoutType && a.amount == b.amount && a.ppAccount == b.ppAccount &&
         a.email4gift == b.email4gift;
}

struct OrderRecord {
  std::string orderId;
  std::string prodId;
  std::string platformOrder;
  double prodPrice = 0.0;
  std::string prodCount;
  int state = 0;  // 0 paid and not delivered, 1 delivered
};

// The server's SQLite storage. Every statement is prepared with bound parameters; every read and
// write of player data names its user. A small pool of connections to one WAL database serves the
// readers, one for each of the server's workers, so that readers never wait behind a writer; the
// writers take turns on a connection of their own, and each call's change is one savepoint in a
// batch that the last writer in line commits (a write that must check before it writes does both
// in its turn). Every write is on the disk before it is acknowledged (a cloud save is the player's
// progress on their next device): one flush of the log covers every batch committed before it.
// Each connection keeps its statements prepared.
class ServerStore {
  struct Connection;

 public:
  ServerStore() = default;
  ~ServerStore();
  ServerStore(const ServerStore&) = delete;
  ServerStore& operator=(const ServerStore&) = delete;

  // Opens `connections` connections (at least one) and brings the schema up to date. A database
  // file that is damaged (PRAGMA quick_check) is not opened: *error names it.
  bool Open(const std::string& path, std::string* error, int connections = 1);

  // ---- durability ----
  // By default a write returns once its batch is committed and on the disk. After DeferFlushes a
  // write returns once its change is made, its batch neither committed nor flushed, and leaves its
  // commit owed on its thread: the caller takes it with TakeOwed and holds the acknowledgement until
  // FlushedTo reaches it, or sends a failure once the batch has failed. A caller that waited for
  // the batch would keep every write of a batch from its next call until the last in line had
  // committed it. A thread of the store's own flushes the log for every batch committed so far,
  // and `flushed` is called after each flush (on the thread that flushed). A read on a thread that
  // owes a commit waits for it to be made first, so that a call reads what it wrote.
  void DeferFlushes(std::function<void()> flushed);
  // Flushes what is owed, stops the thread and makes writes wait for the disk again.
  void EndDeferredFlushes();
  // What a thread's calls owe: the commit that holds their changes (0: none), and whether its
  // batch failed, set before the commit counts as made (so before FlushedTo can reach it).
  struct Owed {
    std::uint64_t commit = 0;
    std::shared_ptr<const std::atomic<bool>> failed;
  };
  // What this thread's calls owe since the last TakeOwed.
  Owed TakeOwed();
  std::uint64_t FlushedTo() const { return flushedMark_.load(); }
  // The commits after `first` up to `second` may not be on the disk: a flush of them failed, and the
  // kernel may have dropped what it held of them. Their acknowledgements are errors, even once the
  // store has recovered (it cannot tell which of them the log file kept).
  std::pair<std::uint64_t, std::uint64_t> Lost() const {
    const std::uint64_t after = lostAfter_.load();
    return {after, broken_.load() ? committed_.load() : lostTo_.load()};
  }
  // Returns once the log holds what is owed on the disk (nothing owed returns at once); false when
  // its batch or a flush failed.
  bool WaitFlushed(const Owed& owed);

  // How a file is flushed to the disk: fdatasync, unless a test stands in a failing disk. After a
  // failed flush the store takes no write until it has closed every connection, reopened the
  // database (rebuilding its view of the log from what the log file holds) and copied the log into
  // the database and flushed both; the next write tries that first.
  using FileSync = std::function<int(int fd)>;
  void SetFileSync(FileSync sync);
  // Bounds the database to this many pages (0: only the disk bounds it), as a nearly full disk does.
  void LimitPages(std::int64_t pages);
  // The bytes left free on the disk that holds the database: what statvfs says, unless a test
  // stands in a small disk. The log's bound is worked out from it whenever the log starts over.
  using RoomProbe = std::function<std::int64_t()>;
  void SetRoomProbe(RoomProbe room);
  // The log's present bound, in bytes: the checkpoints' thread has the log start over by then. The
  // log outgrows it while the thread catches up with the writers (it waits for the pool's own
  // readers then) and while a reader outside the server holds it, never past its limit of half the
  // disk's room (its own length counted), so that copying it into the database always finds room: a
  // write that would take the log further waits for the thread, and is refused while the reader
  // outside holds the log.
  std::int64_t LogBound() const;
  // For tests: called each time the store waits for the pool's readers to let go of the database
  // (to start the log over, or to recover), on the thread that waits; set before the store is in use.
  void SetReadersAwaited(std::function<void()> awaited) { readersAwaited_ = std::move(awaited); }
  // For tests: called on the checkpoints' thread after each copy of the log it tries, with whether one
  // of the pool's readers stopped it short (it tries again at the next tick).
  void SetCopyTried(std::function<void(bool stoppedByReader)> tried) {
    std::lock_guard lock(checkpointMutex_);
    copyTried_ = std::move(tried);
  }
  // For tests: called on the checkpoints' thread as each copy of the log made beside the writers
  // returns, before the copy's count is taken; set before the store is in use.
  void SetCopyReturned(std::function<void()> returned) { copyReturned_ = std::move(returned); }

  // ---- reading together ----
  // While one lives on a thread, the store's reads on that thread share one connection and one
  // read of the database: one snapshot, and one taking of the log's read lock (which every
  // connection of the process queues on) rather than one for each statement. A call that checks
  // the player's code and then reads their data holds one. It holds a connection of the pool the
  // while, so no write may be made on the thread meanwhile (a write may have to wait for every
  // connection, to recover the store).
  class Reading {
   public:
    explicit Reading(ServerStore& store);
    ~Reading();
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

   private:
    ServerStore& store_;
    Connection* connection_ = nullptr;  // nullptr: another Reading of the store holds the thread's
  };

  // ---- accounts ----
  // How many new accounts one device id may make within its window, and the token bucket of an
  // address: a burst of `addressBurst`, then one more every `addressRefillSeconds`, so a router that
  // many players share keeps letting new players in at a bounded rate.
  struct GuestLimits {
    int perDevice = 3;
    std::int64_t deviceWindow = 24 * 3600;
    int addressBurst = 64;
    std::int64_t addressRefillSeconds = 180;
  };
  enum class Created { Yes, Limited, Failed };
  // A new guest account with a fresh authorization code, unless its device id made as many as the
  // limit allows lately or its address has no token left. *userId is set when one was made.
  Created CreateUser(const std::string& authorCode, const std::string& deviceId, const std::string& address,
                     std::int64_t now, const GuestLimits& limits, std::int64_t* userId);
  bool CheckAuth(std::int64_t userId, std::string_view authorCode);

  // ---- player data ----
  std::optional<std::string> GetGameData(std::int64_t userId);
  // What an upload claims: its change counter, and the Stack levels it says are cleared (-1: none).
  struct Upload {
    std::int64_t version = 0;
    std::int64_t clearedLevel = -1;
    std::optional<int> groupId;
  };
  // How fast progress can honestly grow: one level per `secondsPerLevel` since the account was made,
  // plus `allowanceLevels` on top.
  struct ProgressRule {
    std::int64_t secondsPerLevel = 20;
    std::int64_t allowanceLevels = 10;
  };
  enum class Saved { Yes, Stale, Jump, Failed };
  // Stores the document unless its version is below the stored one, or equal to it with another
  // document (Stale: a retry of the same upload is kept), or its cleared level
  // is more than the account's age allows (Jump; *allowed is the bound). The highest level the
  // server has accepted for the account is kept beside it. An account made after `now` (while the
  // clock ran ahead) is taken as made now, and kept so.
  Saved SaveGameData(std::int64_t userId, std::string_view json, const Upload& upload, std::int64_t now,
                     const ProgressRule& rule, std::int64_t* allowed = nullptr);
  // The highest cleared level the server has accepted for the user, and the A/B group of the first
  // upload that named one; nullopt for an unknown user.
  struct Progress {
    std::int64_t clearedLevel = -1;
    int groupId = 0;
  };
  std::optional<Progress> SeenProgress(std::int64_t userId);

  // ---- counters ("rv", "inter") ----
  std::int64_t AddCount(std::int64_t userId, const std::string& kind);

  // ---- cash-outs ----
  std::vector<CashOutRecord> CashOuts(std::int64_t userId);
  // At most this many cash-outs (failed ones aside) within the window for all accounts made on one
  // device id, and for one payout account (PayPal address or gift e-mail, by its PayAccountKey).
  struct CashOutCaps {
    int perDevice = 2;
    int perPayAccount = 2;
    std::int64_t window = 7 * 24 * 3600;
  };
  enum class Added { Yes, Repeated, Stale, Capped, Failed };
  // Adds the record only when the user has exactly `expectedCount` records and the caps leave room.
  // When the user's record at that place is this one already (its type, amount and accounts), the
  // submission is a retry of one whose answer was lost: nothing is added (Repeated), and the call
  // returns as a write does, once the store holds that record on the disk. Another submission at a
  // taken place is Stale.
  Added AddCashOut(std::int64_t userId, const CashOutRecord& record, std::int64_t expectedCount,
                   const CashOutCaps& caps);

  // ---- orders ----
  // A user's orders, oldest first, read by index (see QueryPlan).
  static const char* const kOrdersOfUser;
  std::vector<OrderRecord> Orders(std::int64_t userId);
  // The same orders one at a time, without holding them all, until `take` returns false.
  void EachOrder(std::int64_t userId, const std::function<bool(OrderRecord&&)>& take);
  std::optional<OrderRecord> Order(std::int64_t userId, const std::string& orderId);
  enum class Marked { Yes, Missing, Failed };
  Marked MarkOrder(std::int64_t userId, const std::string& orderId);
  enum class Ordered { Yes, Repeated, Taken, Failed };
  // Records a paid order unless its id is taken already: by the same user for the same product,
  // count and price, it is a retry of one whose answer was lost (Repeated: *stored is the order as it
  // stands, and the call returns as a write does, once the store holds it on the disk); otherwise Taken.
  Ordered CreateOrder(std::int64_t userId, const OrderRecord& order, std::int64_t now, OrderRecord* stored = nullptr);

  // SQLite's plan for a statement (EXPLAIN QUERY PLAN), a line a step, so a test can see that a
  // query takes its rows by index rather than by scanning a table; "" when it cannot be planned.
  std::string QueryPlan(const char* sql);

 private:
  // One database connection and the statements prepared on it, each kept for its next use.
  struct Connection {
    sqlite3* db = nullptr;
    // By the address of the statement's text, which is checked on each use.
    struct Kept {
      std::string sql;
      sqlite3_stmt* statement = nullptr;
    };
    std::unordered_map<const char*, Kept> statements;
    sqlite3_stmt* Prepared(const char* sql);
    ~Connection();
  };

  // One connection taken from the pool for the length of a call.
  class Lease {
   public:
    explicit Lease(ServerStore& store);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    sqlite3* db() const { return connection_->db; }
    sqlite3_stmt* Prepared(const char* sql) const { return connection_->Prepared(sql); }
    int* LiveStatements() const { return nullptr; }
    int* Failure() const { return nullptr; }

   private:
    ServerStore& store_;
    Connection* connection_;
    bool borrowed_ = false;  // the thread's Reading holds it
  };
  // Takes a connection from the pool, waiting for one (and while the pool is held).
  Connection* TakeConnection();
  void GiveBack(Connection* connection);
  // Waits for every connection of the pool to be back and keeps them from being taken until
  // ReleasePool: none of the server's own readers is in the database meanwhile. One holder at a time
  // (checkpointUse_ held).
  void HoldPool();
  void ReleasePool();

  // One call's change, made on the writers' connection in its turn, as a savepoint inside the batch
  // of changes the writers in line make one after another: the last of them in line commits the
  // batch, so that a crowd of calls writes each page they share once per batch rather than once per
  // call. Commit returns once the batch is committed (readers see it) and on the disk (or, when
  // flushes are deferred, at once, leaving the batch owed on the thread). A change never committed
  // is undone, and the others of its batch stay.
  class Write {
   public:
    explicit Write(ServerStore& store);
    ~Write();
    Write(const Write&) = delete;
    Write& operator=(const Write&) = delete;
    bool ok() const { return open_; }
    sqlite3* db() const { return store_.writer_->db; }
    sqlite3_stmt* Prepared(const char* sql) const { return store_.writer_->Prepared(sql); }
    int* LiveStatements() const { return &live_; }
    // Where a statement of the change that fails leaves its code (0: none failed).
    int* Failure() const { return &failure_; }
    // Keeps the change; false when it or its batch could not be committed (when flushes are
    // deferred, when it could not be made or an earlier batch the thread owes failed). Every
    // statement of the change must be done with (out of scope) first.
    bool Commit();

   private:
    // Ends the turn: the batch is committed unless another writer is in line to add to it.
    void EndTurn();
    ServerStore& store_;
    std::unique_lock<std::mutex> turn_;
    bool open_ = false;
    mutable int live_ = 0;
    mutable int failure_ = 0;
  };

  // With the writers' turn held: commits the open batch (if any) and tells its writers.
  bool CommitBatch();
  static bool Exec(sqlite3* db, const char* sql, std::string* error);
  // At Open: whether the database file (if there is one) reads as a whole database.
  bool CheckDatabase(std::string* error) const;
  // Opens the connections and the schema (Open and Recover).
  bool OpenConnections(std::string* error);
  // The log's settings, for each connection.
  static bool ConfigureLog(sqlite3* db, std::string* error);
  // The checkpoints' connection, and the writers' told of the log's length (OpenConnections).
  bool OpenLog(std::string* error);
  // At Open: the files looked at, the log copied in from before and given its bound.
  bool StartLog(std::string* error);
  // Stops the store's threads, and closes the checkpoints' connection and what the writers left open.
  void StopLog();
  // Returns once the log holds commit `commit` on the disk; false when a flush failed since.
  bool FlushTo(std::uint64_t commit);
  int SyncFile(int fd) const;
  // After a failed flush: every connection closed and opened again, the log read afresh, copied
  // into the database and flushed; false while the disk still fails.
  bool Recover();
  // The last connection to close leaves the log as it is instead of copying it into the database.
  void KeepLogOnClose();
  // A change or a batch just failed with `rc` (or gave up without a failure, 0); was it for lack of room?
  void NoteFull(int rc);
  // With the writers' turn held: works out the log's bound and limit from the room there is now.
  void BoundLog();
  // Gives the log file its bound's length, so that writes to it do not make it grow.
  void LengthenLog();
  std::int64_t RoomLeft() const;
  // The deferred flushes' thread: flushes whatever is owed, then tells.
  void Flushes();
  // Copies the log into the database now and then on a connection of its own, beside the writers
  // rather than in the middle of one of their turns, and has it start over (see CopyLog).
  void Checkpoints();
  // Why a round of the checkpoints' thread left the log as it was.
  enum class LogHeld { No, ByReader, OutsideReader, Failed };
  // One round of the checkpoints' thread: the log copied beside the writers and, unless a reader
  // holds it, started over. `needed` (the log is past its bound, or a writer waits for room): the
  // pool's own readers are waited for rather than left to the next tick. *failure is a failed
  // copy's code.
  LogHeld CopyLog(bool needed, int* failure);
  // With the writers' turn held: has the log start over (and on a full disk cut to nothing),
  // waiting for the pool's readers if one of them still reads it.
  int StartLogOver(bool full, int* logged, int* copied);
  // Whether enough of the log is still to be copied for the checkpoints' thread to copy it now.
  bool CopyDue() const;
  // For a writer who finds the log past its limit or the disk full: waits for a round of the
  // checkpoints' thread; false when the log is still past its limit (a reader outside the server
  // holds it, or it could not be copied).
  bool AwaitLogRoom();
  // The log is back under its limit: writes refused for it are taken again, and the log says so once.
  void EndRefusal();
  // Whether the database's path still names the file the store has open (not deleted, not replaced).
  bool PathNamesStore() const;
  // Whether the log's path still names the log the connections have open.
  bool LogPathNamesLog() const;
  // Takes note of the log file the connections have open (at Open, and once a recovery made it afresh).
  void NoteLogFile();
  // In a recovery, with the writers' turn and the pool held: what the log the connections have open
  // held goes into the database when that log is no longer the file its path names; false while it
  // cannot, or while another file stands at the log's path.
  bool CopyMovedLog();
  // A recovery's reason for taking no write, logged once until it changes (under recoverMutex_).
  void TellRecovery(const std::string& why);
  // With flushMutex_ held: nothing past the last good flush counts as on the disk, and no write is
  // taken until the store has recovered; `why` goes to the log.
  void BreakLocked(const std::string& why);
  std::string path_;
  int connections_ = 1;
  FileSync sync_;
  RoomProbe room_;
  std::function<void()> readersAwaited_;
  std::function<void()> copyReturned_;
  std::int64_t frameBytes_ = 4096;  // a page and its header, set at Open

  // ---- locks ----
  // Taken in this order, each only after those above it that the thread holds (none is needed):
  //   recoverMutex_ > checkpointUse_ > writeTurn_ > batchMutex_
  //                                              > poolMutex_ > flushMutex_
  // checkpointMutex_ is taken alone. A connection of the pool that a thread holds (a Lease or a
  // Reading) counts as taken after all of them: with one, a thread takes poolMutex_ only (HoldPool
  // waits for it with the writers' turn held), so no write is made on a thread that holds a Reading.
  // flushMutex_ is held while `onFlushed_` is called, which takes none of them. The atomics below
  // are read without a lock; each is written under the lock named beside it, or is a lone flag.
  std::mutex recoverMutex_;    // one recovery at a time
  std::mutex checkpointUse_;   // the checkpoints' connection is in use (a recovery closes it)
  std::mutex writeTurn_;       // the writers' turn on their connection, and its open batch
  std::mutex batchMutex_;      // the batches ended, for their writers
  std::mutex poolMutex_;       // the pool's free connections
  std::mutex flushMutex_;      // the flushes of the log
  std::mutex checkpointMutex_; // the rounds of the checkpoints' thread

  // ---- the pool (poolMutex_) ----
  std::vector<std::unique_ptr<Connection>> all_;
  std::vector<Connection*> free_;
  std::condition_variable poolFreed_;
  bool poolHeld_ = false;  // see HoldPool
  std::condition_variable poolBack_;

  // ---- the writers (writeTurn_) ----
  std::atomic<int> inLine_{0};  // writers waiting for the turn; a lone count
  // The writers' connection and its open batch: its number (the next commit's) and its changes.
  std::unique_ptr<Connection> writer_;
  bool batchOpen_ = false;
  int batchChanges_ = 0;
  // Commits (batches) made so far, written in the turn; a batch's writers wait for it (with
  // flushes deferred, their acknowledgements do).
  std::atomic<std::uint64_t> committed_{0};
  // Whether the open batch failed: its writers keep it, set when the batch ends.
  std::shared_ptr<std::atomic<bool>> batchFailed_;
  // Under batchMutex_.
  std::condition_variable batchDone_;
  std::uint64_t batchesEnded_ = 0;
  // Waits until batch `commit` has ended (committed or failed).
  void AwaitBatch(std::uint64_t commit);
  // Before a read on a thread that owes a commit: waits for it to be made.
  void AwaitOwnBatch();
  // With flushes deferred: asks the store's thread to flush what is committed.
  void WantFlush(std::uint64_t commit);

  // ---- flushes (flushMutex_) ----
  // A flush failed, or a file is no longer the one opened, and the store has not recovered: no
  // write is taken. Set under flushMutex_, cleared by the recovery under it.
  std::atomic<bool> broken_{false};
  std::atomic<std::uint64_t> lostAfter_{0};  // see Lost; under flushMutex_
  std::atomic<std::uint64_t> lostTo_{0};     // while not broken; under flushMutex_
  bool IsLost(std::uint64_t commit) const {
    auto [after, to] = Lost();
    return commit > after && commit <= to;
  }
  std::condition_variable flushed_;
  std::uint64_t flushedTo_ = 0;
  std::atomic<std::uint64_t> flushedMark_{0};  // flushedTo_, readable without the lock
  bool flushing_ = false;
  int logFd_ = -1;  // used by the flush under way (flushing_), or under flushMutex_
  // Deferred flushes: the highest commit owed, the thread that flushes it and whom it tells.
  std::atomic<bool> deferred_{false};
  std::uint64_t wanted_ = 0;
  bool flusherStopping_ = false;
  std::condition_variable flushWanted_;
  std::function<void()> onFlushed_;
  std::thread flusher_;

  // ---- the log's bound and its checkpoints ----
  // A write found no room on the disk: the log gives its room back before the next. A lone flag.
  std::atomic<bool> full_{false};
  // Written by the writers in their turn (the log hook) and by the checkpoints' thread with the
  // turn held.
  std::atomic<int> logFrames_{0};      // frames in the log after the last commit
  std::atomic<int> copiedFrames_{0};   // of those, the frames the checkpoints' thread last copied
  std::atomic<unsigned> logStarts_{0}; // times a commit found the log started over by itself
  std::atomic<int> restartFrames_{0};  // by which the log is started over (see BoundLog)
  std::atomic<int> limitFrames_{0};    // past which a write waits for the log to start over
  std::atomic<bool> refusing_{false};  // writes are refused for a log past its limit; a lone flag
  // Under checkpointUse_.
  sqlite3* checkpointDb_ = nullptr;
  bool readersOff_ = false;  // for the checkpoints' busy handler: no reader of the pool can be in the log
  bool heldTold_ = false;    // the log was said to grow past its bound for a reader outside
  std::thread checkpointer_;
  // Under checkpointMutex_.
  std::condition_variable checkpointWake_;
  std::condition_variable roundDone_;
  std::uint64_t roundsDone_ = 0;    // rounds of the checkpoints' thread
  bool roundWanted_ = false;        // a writer waits for the next
  bool roundRunning_ = false;
  LogHeld lastHeld_ = LogHeld::No;  // how the last round ended
  int lastFailure_ = 0;             // and the code of its failed copy
  bool stopping_ = false;
  std::function<void(bool)> copyTried_;

  // ---- the files the store opened (see PathNamesStore) ----
  std::uint64_t dbDevice_ = 0;
  std::uint64_t dbInode_ = 0;
  std::atomic<bool> moved_{false};  // the path names another file, or none; a lone flag
  // The log's file, written by Open and by a recovery (writers' turn and pool held); 0: none known.
  std::atomic<std::uint64_t> logDevice_{0};
  std::atomic<std::uint64_t> logInode_{0};
  std::atomic<bool> logMoved_{false};  // the log's path names another file, or none; a lone flag
  std::string toldRecovery_;           // under recoverMutex_
};

// A payout account as the caps compare it: without case or blanks, and for an e-mail address without
// a trailing dot of the domain or a sub-address tag after '+', since each of those reaches the same
// mailbox ("Same+1@X.com." is "same@x.com").
std::string PayAccountKey(std::string_view account);
// Whether a payout account is a plain ASCII address that PayAccountKey can be trusted with: one '@'
// between a local part and a domain of letters, digits, '-' and '.', spaces anywhere (the key drops
// them). A quote, a comment, angle brackets, a percent escape, a control byte or any byte past ASCII
// (a zero-width space, a full-width '@') would make one mailbox look like another account. The
// empty text (no account given) is plain too.
bool IsPlainPayAccount(std::string_view account);

}  // namespace qmserver
