#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/log.h"

namespace qmtest {

// Records every log line written while it lives (and keeps them off the console).
class LogRecorder {
 public:
  LogRecorder();
  ~LogRecorder();
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  const std::vector<std::pair<engine::LogLevel, std::string>>& Lines() const { return lines_; }
  bool Contains(std::string_view fragment) const;
  int Count(engine::LogLevel level) const;
  void Clear() { lines_.clear(); }

 private:
  int sinkId_ = 0;
  std::vector<std::pair<engine::LogLevel, std::string>> lines_;
};

}  // namespace qmtest
