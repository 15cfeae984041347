#pragma once

#include <sys/types.h>

#include <string>

namespace qmbench {

// The floor the game server is measured against: a plain server with a thread for each connection,
// blocking on its socket and sending each reply at once, doing per call the work ours does and no
// more, with the server's own pieces: the envelope's cipher, the one-pass reading of an upload, the
// order list's writing, and the store (its SQL, its WAL database, a read's code check and data in
// one read of the database, each write acknowledged only once a flush of the log covers it, the
// writers sharing one flush rather than taking turns across it). No bounds, no hostile-peer
// handling, no replies held back while the thread goes on. It answers the save, load, order list and
// new order calls, in a child process over the database at `dbPath` (one the game server's store has
// made).
class MinimalServer {
 public:
  MinimalServer() = default;
  ~MinimalServer();
  MinimalServer(const MinimalServer&) = delete;
  MinimalServer& operator=(const MinimalServer&) = delete;

  // `connections`: the clients that will call at once, each served by a thread of its own.
  bool Start(const std::string& dbPath, int connections, const std::string& bodyKey);
  int port() const { return port_; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace qmbench
