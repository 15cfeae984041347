#include "engine/log.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <shared_mutex>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;  // the sinks
  // A line up to PIPE_BUF goes whole in its one write to any file, pipe or terminal, so such lines
  // share this; a longer one, which a pipe may take in parts, has it alone.
  std::shared_mutex console;
  // Read by every line without a lock.
  std::atomic<LogLevel> filter{LogLevel::Info};
  std::atomic<bool> consoleOn{true};
  std::atomic<std::size_t> sinkCount{0};
  int nextSinkId = 1;
  std::vector<std::pair<int, Log::Sink>> sinks;
};

LogState& State() {
  static LogState state;
  return state;
}

void WriteLine(const std::string& line) {
  for (std::size_t at = 0; at < line.size();) {
    const ssize_t n = ::write(STDERR_FILENO, line.data() + at, line.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    at += static_cast<std::size_t>(n);
  }
}

}  // namespace

const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

void Log::Debug(std::string_view message) { Write(LogLevel::Debug, message); }
void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }
void Log::Debug(std::string_view tag, std::string_view message) { Write(LogLevel::Debug, Tagged(tag, message)); }
void Log::Info(std::string_view tag, std::string_view message) { Write(LogLevel::Info, Tagged(tag, message)); }
void Log::Warning(std::string_view tag, std::string_view message) { Write(LogLevel::Warning, Tagged(tag, message)); }
void Log::Error(std::string_view tag, std::string_view message) { Write(LogLevel::Error, Tagged(tag, message)); }

std::string Log::Tagged(std::string_view tag, std::string_view message) {
  std::string line;
  line.reserve(tag.size() + message.size() + 3);
  line += '[';
  line += tag;
  line += "] ";
  line += message;
  return line;
}

// A server writes a line for every request from every worker: a line is made before any lock and
// goes in one write, and no line waits for another unless one of them is long.
void Log::Write(LogLevel level, std::string_view message) {
  auto& state = State();
  if (level < state.filter.load(std::memory_order_relaxed)) return;
  if (state.consoleOn.load(std::memory_order_relaxed)) {
    const char* name = ToString(level);
    std::string line;
    line.reserve(std::char_traits<char>::length(name) + message.size() + 3);
    line += name;
    line += ": ";
    line += message;
    line += '\n';
    if (line.size() <= PIPE_BUF) {
      std::shared_lock lock(state.console);
      WriteLine(line);
    } else {
      std::unique_lock lock(state.console);
      WriteLine(line);
    }
  }
  if (state.sinkCount.load(std::memory_order_acquire) == 0) return;
  std::vector<std::pair<int, Sink>> sinks;
  {
    // Copied so that a sink may add or remove sinks while it runs.
    std::lock_guard lock(state.mutex);
    sinks = state.sinks;
  }
  for (auto& [id, sink] : sinks) sink(level, message);
}

void Log::SetFilter(LogLevel minimum) { State().filter.store(minimum, std::memory_order_relaxed); }

LogLevel Log::Filter() { return State().filter.load(std::memory_order_relaxed); }

void Log::SetConsoleEnabled(bool enabled) { State().consoleOn.store(enabled, std::memory_order_relaxed); }

int Log::AddSink(Sink sink) {
  std::lock_guard lock(State().mutex);
  int id = State().nextSinkId++;
  State().sinks.emplace_back(id, std::move(sink));
  State().sinkCount.store(State().sinks.size(), std::memory_order_release);
  return id;
}

void Log::RemoveSink(int id) {
  std::lock_guard lock(State().mutex);
  auto& sinks = State().sinks;
  std::erase_if(sinks, [id](const auto& entry) { return entry.first == id; });
  State().sinkCount.store(sinks.size(), std::memory_order_release);
}

}  // namespace engine
