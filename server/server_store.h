#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct sqlite3;

namespace qmserver {

struct CashOutRecord {
  int cashoutType = 0;
  std::int64_t amount = 0;
  std::string ppAccount;
  std::string email4gift;
  std::int64_t time = 0;
  int state = 0;  // 0 processing, 1 paid, 2 failed
};

struct OrderRecord {
  std::string orderId;
  std::string prodId;
  std::string platformOrder;
  double prodPrice = 0.0;
  std::string prodCount;
  int state = 0;  // 0 paid and not delivered, 1 delivered
};

// The server's SQLite storage. Every statement is prepared with bound parameters; every read and
// write of player data names its user. A small pool of connections to one WAL database, one for each
// of the server's workers, so that readers never wait behind a writer; a write that must check before
// it writes does both in one immediate transaction. Writers take turns in this process rather than
// in SQLite's busy loop. Accounts, orders and cash-outs are on the disk before their call returns:
// their writers wait for one flush of the log that covers every commit made before it (so a crowd of
// them shares one flush); cloud saves (copies of the player's own file) ride on the next flush.
class ServerStore {
 public:
  ServerStore() = default;
  ~ServerStore();
  ServerStore(const ServerStore&) = delete;
  ServerStore& operator=(const ServerStore&) = delete;

  // Opens `connections` connections (at least one) and brings the schema up to date.
  bool Open(const std::string& path, std::string* error, int connections = 1);

  // ---- accounts ----
  // How many new accounts one device id may make within its window, and the token bucket of an
  // address: a burst of `addressBurst`, then one more every `addressRefillSeconds`, so a router that
  // many players share keeps letting new players in at a bounded rate.
  struct GuestLimits {
    int perDevice = 3;
    std::int64_t deviceWindow = 24 * 3600;
    int addressBurst = 20;
    std::int64_t addressRefillSeconds = 180;
  };
  enum class Created { Yes, Limited, Failed };
  // A new guest account with a fresh authorization code, unless its device id made as many as the
  // limit allows lately or its address has no token left. *userId is set when one was made.
  Created CreateUser(const std::string& authorCode, const std::string& deviceId, const std::string& address,
                     std::int64_t now, const GuestLimits& limits, std::int64_t* userId);
  bool CheckAuth(std::int64_t userId, const std::string& authorCode);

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
  // Stores the document unless its version is below the stored one (Stale) or its cleared level
  // is more than the account's age allows (Jump; *allowed is the bound). The highest level the
  // server has accepted for the account is kept beside it.
  Saved SaveGameData(std::int64_t userId, const std::string& json, const Upload& upload, std::int64_t now,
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
  // device id, and for one payout account (PayPal address or gift e-mail, without regard to case).
  struct CashOutCaps {
    int perDevice = 2;
    int perPayAccount = 2;
    std::int64_t window = 7 * 24 * 3600;
  };
  enum class Added { Yes, Stale, Capped, Failed };
  // Adds the record only when the user has exactly `expectedCount` records (a repeated submission
  // of the same cash-out sees a higher count: Stale) and the caps leave room.
  Added AddCashOut(std::int64_t userId, const CashOutRecord& record, std::int64_t expectedCount, const CashOutCaps& caps);

  // ---- orders ----
  std::vector<OrderRecord> Orders(std::int64_t userId);
  std::optional<OrderRecord> Order(std::int64_t userId, const std::string& orderId);
  bool MarkOrder(std::int64_t userId, const std::string& orderId);
  bool CreateOrder(std::int64_t userId, const OrderRecord& order, std::int64_t now);

 private:
  // One connection taken from the pool for the length of a call.
  class Lease {
   public:
    explicit Lease(ServerStore& store);
    ~Lease();
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    sqlite3* db() const { return db_; }

   private:
    ServerStore& store_;
    sqlite3* db_;
  };

  // A connection and the writers' turn; a durable write waits, after its turn, for the flush.
  class Write {
   public:
    Write(ServerStore& store, bool durable);
    ~Write();
    Write(const Write&) = delete;
    Write& operator=(const Write&) = delete;
    sqlite3* db() const { return lease_.db(); }
    // Called once the change is committed.
    void Committed();

   private:
    ServerStore& store_;
    Lease lease_;
    std::unique_lock<std::mutex> turn_;
    bool durable_;
    std::uint64_t commit_ = 0;
  };

  static bool Exec(sqlite3* db, const char* sql, std::string* error);
  // Returns once the log holds commit `commit` on the disk.
  void FlushTo(std::uint64_t commit);
  // Copies the log into the database now and then on a connection of its own, beside the writers
  // rather than in the middle of one of their turns.
  void Checkpoints();
  std::string path_;
  sqlite3* checkpointDb_ = nullptr;
  std::thread checkpointer_;
  std::mutex checkpointMutex_;
  std::condition_variable checkpointWake_;
  bool stopping_ = false;
  std::mutex writeTurn_;
  std::atomic<std::uint64_t> committed_{0};
  std::mutex flushMutex_;
  std::condition_variable flushed_;
  std::uint64_t flushedTo_ = 0;
  bool flushing_ = false;
  int logFd_ = -1;
  std::vector<sqlite3*> all_;
  std::vector<sqlite3*> free_;
  std::mutex poolMutex_;
  std::condition_variable poolFreed_;
};

}  // namespace qmserver
