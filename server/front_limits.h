#pragma once

#include <cstddef>

namespace qmserver {

// What one peer may make the front hold, and for how long.
struct FrontLimits {
  std::size_t maxBodyBytes = 1 << 20;       // after de-chunking; more is 413
  std::size_t maxHeadBytes = 16 * 1024;     // request line and header lines together; more is 431
  std::size_t maxHeaderLines = 64;          // more is 431
  std::size_t maxHeaderLineBytes = 8192;    // one header or trailer line, its CRLF included; more is 431
  // A request has this long after its first byte to arrive whole at any pace; past it, it goes on
  // while it keeps `minRequestBytesPerSecond` over the last such span, and a pause this long ends it
  // (408). See PeerLimits::Progress.
  int requestDeadlineMs = 5000;
  int minRequestBytesPerSecond = 256;
  int keepAliveIdleMs = 5000;               // an idle kept-alive connection is closed after this
  // A reader with bytes of its reply still to take (here or in the kernel) that takes none for this
  // long is dropped: the pause a phone on a poor link may make, as long as the game's own time-out.
  int readerPauseMs = 30000;
  int keepAliveMaxCount = 100;              // requests one connection may carry
  int maxConnections = 1024;                // open connections; when full, the one that has done least is closed
  int maxConnectionsPerAddress = 128;       // open connections of one PeerAddressKey; more are closed at once
  std::size_t maxReplyBytes = 1 << 20;      // a reply held in memory for one connection; more is 500
  // What unfinished requests and replies waiting for slow readers hold in all, their buffers here
  // as allocated and their bytes in the kernel; past it the one with least left of its own
  // allowance goes first (see PeerLimits::OverBound).
  std::size_t maxPendingBytes = 32u << 20;
  // The kernel's send buffer of each connection, what a reader that stops can leave in the kernel
  // (0 keeps the system's, which grows with the reply).
  int socketSendBuffer = 64 * 1024;
  // The threads that serve the connections; each answers a request on the thread that read it, and
  // is kept on one of the CPUs the process may use (the first `workers` of them, in turn).
  int workers = 8;
};

}  // namespace qmserver
