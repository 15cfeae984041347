#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/log.h"

namespace qmtest {

// Records every log line written while it lives (and keeps them off the console), from any thread: a
// game server run in the test's process logs on its own threads.
class LogRecorder {
 public:
  LogRecorder();
  ~LogRecorder();
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  // A copy: lines may go on arriving while the caller reads.
  std::vector<std::pair<engine::LogLevel, std::string>> Lines() const;
  bool Contains(std::string_view fragment) const;
  // The lines that hold `fragment`.
  int CountContaining(std::string_view fragment) const;
  int Count(engine::LogLevel level) const;
  void Clear();

 private:
  int sinkId_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::pair<engine::LogLevel, std::string>> lines_;
};

}  // namespace qmtest
