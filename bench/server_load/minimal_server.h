#pragma once

#include <sys/types.h>

#include <string>

namespace qmbench {

// The floor the game server is measured against: cpp-httplib's own server, its thread pool holding
// a connection per worker for the connection's life, doing per call the work ours does and no more:
// it opens the same envelope, parses the body, checks the player's code and runs the same SQLite
// statements on a database connection of its worker's own, writes one at a time, and flushes the
// log before it answers a save or a new order, as ours does. No bounds, no hostile-peer handling, no batching
// of writes or flushes. It answers the save, load, order list and new order calls, in a child
// process over the database at `dbPath` (one the game server's store has made).
class MinimalServer {
 public:
  MinimalServer() = default;
  ~MinimalServer();
  MinimalServer(const MinimalServer&) = delete;
  MinimalServer& operator=(const MinimalServer&) = delete;

  bool Start(const std::string& dbPath, int workers, const std::string& bodyKey);
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace qmbench
