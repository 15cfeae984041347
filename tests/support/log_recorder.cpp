/*
 * Collects log lines through a sink that other threads may call while the test reads. One mutex
 * guards the list, and each new line wakes AwaitLines, so a test can count or wait while logging
 * goes on.
 */
#include "support/log_recorder.h"

namespace qmtest {

LogRecorder::LogRecorder() {
  engine::Log::SetConsoleEnabled(false);
  sinkId_ = engine::Log::AddSink([this](engine::LogLevel level, std::string_view line) {
    {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(level, std::string(line));
    }
    added_.notify_all();
  });
}

LogRecorder::~LogRecorder() {
  // The sink captures this object, so it is removed before the members it writes to are destroyed.
  engine::Log::RemoveSink(sinkId_);
  engine::Log::SetConsoleEnabled(true);
}

std::vector<std::pair<engine::LogLevel, std::string>> LogRecorder::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

void LogRecorder::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

bool LogRecorder::Contains(std::string_view fragment) const { return CountContaining(fragment) > 0; }

int LogRecorder::CountContaining(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& [level, line] : lines_) n += line.find(fragment) != std::string::npos ? 1 : 0;
  return n;
}

bool LogRecorder::AwaitLines(std::string_view fragment, int count, std::chrono::seconds guard) const {
  std::unique_lock lock(mutex_);
  // Both counters outlast a wake-up, so no line is searched twice: after 3 lines read and 2 more
  // added, the next check starts at index 3.
  std::size_t seen = 0;
  int found = 0;
  return added_.wait_for(lock, guard, [&] {
    for (; seen < lines_.size(); ++seen) found += lines_[seen].second.find(fragment) != std::string::npos ? 1 : 0;
    return found >= count;
  });
}

int LogRecorder::Count(engine::LogLevel level) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& entry : lines_) n += entry.first == level ? 1 : 0;
  return n;
}

}  // namespace qmtest
