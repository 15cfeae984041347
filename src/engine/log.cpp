#include "engine/log.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <utility>
#include <vector>

namespace engine {
namespace {

// How long a gathered line waits at most for the write that takes it (see GatherConsole), and what
// the lines gathered may hold before the thread adding one writes them itself.
constexpr auto kGatherFor = std::chrono::milliseconds(50);
constexpr std::size_t kGatherBytes = 1u << 20;

void WriteLine(const std::string& line);

struct LogState {
  ~LogState() {
    {
      std::lock_guard lock(gatherMutex);
      stopWriter = true;
    }
    writerWake.notify_all();
    if (writer.joinable()) writer.join();
    Flush();
  }
  // Writes what was gathered, in the order it came.
  void Flush() {
    std::lock_guard flushing(flushMutex);
    {
      std::lock_guard lock(gatherMutex);
      if (gathered.empty()) return;
      gathered.swap(writing);
    }
    // Whole, as a long line is: a pipe may take a long write in parts.
    {
      std::unique_lock lock(console);
      WriteLine(writing);
    }
    writing.clear();
  }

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
  // Info and Debug lines for the console while gathering (see GatherConsole). Lock order:
  // flushMutex, then gatherMutex, then console.
  std::atomic<bool> gathering{false};
  std::mutex flushMutex;   // one write of gathered lines at a time; guards `writing`
  std::mutex gatherMutex;  // what follows
  std::string gathered;
  std::thread writer;      // writes what was gathered every kGatherFor
  std::condition_variable writerWake;
  bool stopWriter = false;
  std::string writing;  // kept between writes for its room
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

namespace {

// A line for the console: gathered (see GatherConsole), or written at once.
void ToConsole(LogState& state, LogLevel level, std::string_view message) {
  const char* name = ToString(level);
  if (state.gathering.load(std::memory_order_relaxed)) {
    if (level < LogLevel::Warning) {
      bool full = false;
      {
        std::lock_guard lock(state.gatherMutex);
        state.gathered.append(name).append(": ").append(message) += '\n';
        full = state.gathered.size() >= kGatherBytes;
      }
      if (full) state.Flush();
      return;
    }
    // What was gathered before a warning is written before it.
    state.Flush();
  }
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

}  // namespace

// A server writes a line for every request from every worker: a line is made before any lock and
// goes in one write, and no line waits for another unless one of them is long.
void Log::Write(LogLevel level, std::string_view message) {
  auto& state = State();
  if (level < state.filter.load(std::memory_order_relaxed)) return;
  if (state.consoleOn.load(std::memory_order_relaxed)) ToConsole(state, level, message);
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

void Log::GatherConsole(bool on) {
  auto& state = State();
  if (on) {
    std::lock_guard lock(state.gatherMutex);
    if (!state.writer.joinable()) {
      state.writer = std::thread([&state] {
        std::unique_lock lock(state.gatherMutex);
        while (!state.stopWriter) {
          state.writerWake.wait_for(lock, kGatherFor);
          if (state.gathered.empty()) continue;
          lock.unlock();
          state.Flush();
          lock.lock();
        }
      });
    }
    state.gathering.store(true);
    return;
  }
  state.gathering.store(false);
  state.Flush();
}

void Log::FlushConsole() { State().Flush(); }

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
