#pragma once
// The store's statements, shared by its queries and its log's machinery (server_store.cpp and
// store_log.cpp); nothing outside the store includes it.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace qmserver::store {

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

// Steps a statement that returns no rows and makes it ready for its next use; SQLITE_DONE when done.
inline int StepOnce(sqlite3_stmt* statement) {
  if (!statement) return SQLITE_ERROR;
  const int rc = sqlite3_step(statement);
  sqlite3_reset(statement);
  return rc;
}
inline bool RunOnce(sqlite3_stmt* statement) { return StepOnce(statement) == SQLITE_DONE; }


}  // namespace qmserver::store
