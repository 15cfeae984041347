#include "engine/log.h"

#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  LogLevel filter = LogLevel::Info;
  bool console = true;
  int nextSinkId = 1;
  std::vector<std::pair<int, Log::Sink>> sinks;
};

LogState& State() {
  static LogState state;
  return state;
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

void Log::Write(LogLevel level, std::string_view message) {
  auto& state = State();
  std::vector<std::pair<int, Sink>> sinks;
  {
    std::lock_guard lock(state.mutex);
    if (level < state.filter) return;
    if (state.console) {
      std::fprintf(stderr, "%s: %.*s\n", ToString(level), static_cast<int>(message.size()), message.data());
    }
    // Copied so that a sink may add or remove sinks while it runs.
    sinks = state.sinks;
  }
  for (auto& [id, sink] : sinks) sink(level, message);
}

void Log::SetFilter(LogLevel minimum) {
  std::lock_guard lock(State().mutex);
  State().filter = minimum;
}

LogLevel Log::Filter() {
  std::lock_guard lock(State().mutex);
  return State().filter;
}

void Log::SetConsoleEnabled(bool enabled) {
  std::lock_guard lock(State().mutex);
  State().console = enabled;
}

int Log::AddSink(Sink sink) {
  std::lock_guard lock(State().mutex);
  int id = State().nextSinkId++;
  State().sinks.emplace_back(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  std::lock_guard lock(State().mutex);
  auto& sinks = State().sinks;
  std::erase_if(sinks, [id](const auto& entry) { return entry.first == id; });
}

}  // namespace engine
