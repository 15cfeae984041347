#pragma once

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
  std::string bodyKey;
  std::string bodyIv;
  std::size_t maxBodyBytes = 1 << 20;
  int maxJsonDepth = 64;
  int threads = 8;
  // Requests one connection may carry (tests use 1 so that stopping never waits on an idle one).
  int keepAliveMaxCount = 5;
  // Unix seconds; the system clock unless a test sets it.
  std::function<std::int64_t()> clock;

  // "--port P --db FILE --host H --settings FILE --dictionary FILE"; nullopt (and *error) on a bad
  // command line. The key is read by LoadSettings.
  static std::optional<ServerOptions> FromArgs(const std::vector<std::string>& args, std::string* error);
  // Reads the body key and vector from settingsPath; a missing file keeps the shipped values, a
  // damaged one or a key that is not 16 bytes is an error.
  bool LoadSettings(std::string* error);
};

}  // namespace qmserver
