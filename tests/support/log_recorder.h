#pragma once

#include <chrono>
#include <condition_variable>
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
  // Waits until `count` lines (those there already count) hold `fragment`; false only once `guard`
  // has passed, a span that only a hang outlasts.
  bool AwaitLines(std::string_view fragment, int count,
                  std::chrono::seconds guard = std::chrono::seconds(120)) const;
  bool AwaitLine(std::string_view fragment) const { return AwaitLines(fragment, 1); }

 private:
  int sinkId_ = 0;
  mutable std::mutex mutex_;
  mutable std::condition_variable added_;
  std::vector<std::pair<engine::LogLevel, std::string>> lines_;
};

}  // namespace qmtest
