#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qmserver {

// How the server runs. The body key and vector come from the deployment settings file the game
// ships (keys "httpBodyKey", "httpBodyIv"), so client and server always agree.
struct ServerOptions {
  std::string host = "127.0.0.1";
  int port = 8787;  // 0 picks a free port
  std::string dbPath = "qm-server.db";
  std::string settingsPath = QM_SERVER_DEFAULT_SETTINGS;
  std::string dictionaryPath = std::string(QM_SERVER_DATA_DIR) + "/word_definitions.json";
  // The game's word list: every word of it that our dictionary lacks is looked up in WordNet.
  std::string wordListPath = QM_SERVER_DEFAULT_WORDLIST;
  // A WordNet database folder (Debian's wordnet-base); "" gives the extra words no definitions.
  std::string wordNetPath = "/usr/share/wordnet";
  // The shipped config tables, "<group>/hb_reward.txt" in it: the cash curve a cash-out is checked against.
  std::string tablesPath = QM_SERVER_DEFAULT_TABLES;
  // The folder of downloadable bundles, served read-only under "/nivra/quill_moor/assets"; "" serves none.
  std::string otaPath = QM_SERVER_DEFAULT_OTA;
  std::string bodyKey;
  std::string bodyIv;
  std::size_t maxBodyBytes = 1 << 20;
  int maxJsonDepth = 64;
  int threads = 8;
  // Requests one connection may carry.
  int keepAliveMaxCount = 100;
  // A request (head and body) earns time by what it sends, a second for each rate's worth of bytes
  // below, spends it as time passes, and may have this much in hand at most, which it has at its
  // first byte: so it has this long to arrive at any pace, then goes on while it keeps the rate
  // over the last such span, and a pause this long ends it. A save at a phone's slowest steady pace
  // arrives; a peer that sends most of a body at once and trickles the rest goes within seconds.
  int requestDeadlineMs = 5000;
  int minRequestBytesPerSecond = 256;
  // A kept-alive connection with no request is closed after this.
  int keepAliveIdleMs = 5000;
  std::size_t maxHeaderLines = 64;
  std::size_t maxHeadBytes = 16 * 1024;
  int maxConnections = 1024;
  // Room for a household or a campus behind one address (a few dozen players, a connection or two
  // each); a full server makes room by what connections have done, not by this.
  int maxConnectionsPerAddress = 128;
  // What unfinished requests and replies waiting for slow readers hold in all, their buffers here
  // as allocated and their bytes in the kernel; past it the connection that has least left of its
  // own allowance (a sender of its earned time, a reader of its pause) goes first.
  std::size_t maxPendingBytes = 32u << 20;
  // A reader with bytes of its reply to take that takes none for this long is dropped: the pause
  // of a phone on a poor link, as long as the game's own request time-out.
  int readerPauseMs = 30000;
  // The kernel's send buffer of each connection (what a slow reader can leave there); 0 keeps the
  // system's, which grows with the reply.
  int socketSendBuffer = 64 * 1024;
  // A player's stored document; a real one is some ten kilobytes.
  std::size_t maxDocumentBytes = 256 * 1024;
  // New guest accounts: at most this many per device id within its window; per address a burst (a
  // few dozen new players behind one address all get in at once), then one more each refill period.
  int guestsPerDevice = 3;
  std::int64_t guestDeviceWindowSeconds = 24 * 3600;
  int guestsPerAddress = 64;
  std::int64_t guestAddressRefillSeconds = 180;
  // Cloud progress may grow by one Stack level per this many seconds since the account was made,
  // plus the allowance; an upload claiming more is refused.
  std::int64_t secondsPerLevel = 20;
  std::int64_t levelAllowance = 10;
  // Cash-outs (failed ones aside) within the window, for all accounts of one device id and for one
  // payout account.
  int cashOutsPerDevice = 2;
  int cashOutsPerPayAccount = 2;
  std::int64_t cashOutCapWindowSeconds = 7 * 24 * 3600;
  // Unix seconds; the system clock unless a test sets it.
  std::function<std::int64_t()> clock;
  // The front's steady time (its deadlines, lingers and reader pauses); the steady clock unless a
  // test sets it.
  std::function<std::chrono::steady_clock::time_point()> frontClock;
  // How the store flushes a file to the disk: fdatasync unless a test stands in a failing disk.
  std::function<int(int fd)> fileSync;
  // "--help" was asked for: the program prints Usage() and runs nothing.
  bool help = false;

  // The options of Usage() ("--help" or "-h" sets `help`); nullopt (and *error) on a bad command
  // line. The key is read by LoadSettings.
  static std::optional<ServerOptions> FromArgs(const std::vector<std::string>& args, std::string* error);
  // The program's usage text, one line per option.
  static const char* Usage();
  // Reads the body key and vector from settingsPath; a missing file keeps the shipped values, a
  // damaged one or a key that is not 16 bytes is an error.
  bool LoadSettings(std::string* error);
};

}  // namespace qmserver
