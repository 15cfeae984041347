#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qmtest {

// An order as the server's database holds it.
struct SeededOrder {
  std::string orderId;
  std::int64_t userId = 0;
  std::string platformOrder;
  bool delivered = false;
  std::int64_t created = 0;
};

// Orders written straight into the server's database in one transaction, where the server would
// flush each: a player with thousands of orders is made in milliseconds. Header-only, so that the
// load bench shares it with the tests.
inline bool SeedOrders(const std::string& dbPath, const std::vector<SeededOrder>& orders) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(dbPath.c_str(), &db) == SQLITE_OK && sqlite3_busy_timeout(db, 5000) == SQLITE_OK &&
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* insert = nullptr;
  ok = ok && sqlite3_prepare_v2(db,
                                "INSERT INTO orders (order_id, user_id, prod_id, platform_order, prod_price, "
                                "prod_count, state, created) VALUES (?, ?, 'coins_1', ?, 0.99, '1', ?, ?)",
                                -1, &insert, nullptr) == SQLITE_OK;
  for (const SeededOrder& order : orders) {
    if (!ok) break;
    sqlite3_bind_text(insert, 1, order.orderId.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int64(insert, 2, order.userId);
    sqlite3_bind_text(insert, 3, order.platformOrder.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(insert, 4, order.delivered ? 1 : 0);
    sqlite3_bind_int64(insert, 5, order.created);
    ok = sqlite3_step(insert) == SQLITE_DONE;
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// Has every insert of an order whose id starts with "undo-" undo the whole transaction it is made
// in (a trigger's ROLLBACK), as a change that fails the batch it shares with other writers' changes.
inline bool UndoOrdersNamedUndo(const std::string& dbPath) {
  sqlite3* db = nullptr;
  const bool ok = sqlite3_open(dbPath.c_str(), &db) == SQLITE_OK && sqlite3_busy_timeout(db, 5000) == SQLITE_OK &&
                  sqlite3_exec(db,
                               "CREATE TRIGGER undo BEFORE INSERT ON orders WHEN NEW.order_id LIKE 'undo-%' "
                               "BEGIN SELECT RAISE(ROLLBACK, 'undone'); END",
                               nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

}  // namespace qmtest
