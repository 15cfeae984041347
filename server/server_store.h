#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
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
// write of player data names its user. One connection, used under a lock by the server's threads.
class ServerStore {
 public:
  ServerStore() = default;
  ~ServerStore();
  ServerStore(const ServerStore&) = delete;
  ServerStore& operator=(const ServerStore&) = delete;

  bool Open(const std::string& path, std::string* error);

  // ---- accounts ----
  // How many new accounts one device id and one address may make within their windows.
  struct GuestLimits {
    int perDevice = 3;
    std::int64_t deviceWindow = 24 * 3600;
    int perAddress = 20;
    std::int64_t addressWindow = 3600;
  };
  enum class Created { Yes, Limited, Failed };
  // A new guest account with a fresh authorization code, unless its device id or its address made
  // as many as the limits allow lately. *userId is set when one was made.
  Created CreateUser(const std::string& authorCode, const std::string& deviceId, const std::string& address,
                     std::int64_t now, const GuestLimits& limits, std::int64_t* userId);
  bool CheckAuth(std::int64_t userId, const std::string& authorCode);

  // ---- player data ----
  std::optional<std::string> GetGameData(std::int64_t userId);
  bool SaveGameData(std::int64_t userId, const std::string& json, std::int64_t now);

  // ---- counters ("rv", "inter") ----
  std::int64_t AddCount(std::int64_t userId, const std::string& kind);

  // ---- cash-outs ----
  std::vector<CashOutRecord> CashOuts(std::int64_t userId);
  // Adds the record only when the user has exactly `expectedCount` records (a repeated submission
  // of the same cash-out sees a higher count and adds nothing). Returns whether it was added.
  bool AddCashOut(std::int64_t userId, const CashOutRecord& record, std::int64_t expectedCount);

  // ---- orders ----
  std::vector<OrderRecord> Orders(std::int64_t userId);
  std::optional<OrderRecord> Order(std::int64_t userId, const std::string& orderId);
  bool MarkOrder(std::int64_t userId, const std::string& orderId);
  bool CreateOrder(std::int64_t userId, const OrderRecord& order, std::int64_t now);

 private:
  bool Exec(const char* sql, std::string* error);
  sqlite3* db_ = nullptr;
  std::mutex mutex_;
};

}  // namespace qmserver
