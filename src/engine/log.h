#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {

// Debug lines are below the default filter: detail an engineer asks for, kept off a player's console.
enum class LogLevel { Debug = -1, Info = 0, Warning = 1, Error = 2 };

// The engine log. Lines go to stderr (unless switched off) and to every sink; a line below the
// filter level goes nowhere. Sinks are called synchronously on the calling thread.
class Log {
 public:
  static void Debug(std::string_view message);
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);

  // Tagged lines are written as "[tag] message".
  static void Debug(std::string_view tag, std::string_view message);
  static void Info(std::string_view tag, std::string_view message);
  static void Warning(std::string_view tag, std::string_view message);
  static void Error(std::string_view tag, std::string_view message);

  static void Write(LogLevel level, std::string_view message);
  static std::string Tagged(std::string_view tag, std::string_view message);

  static void SetFilter(LogLevel minimum);
  static LogLevel Filter();
  static void SetConsoleEnabled(bool enabled);
  // Info and Debug lines for the console are gathered and written together within 50 ms (warnings
  // and errors at once, after what was gathered before them), for a program that writes a line for
  // each of thousands of events a second from many threads: one write, and one wait on the file's
  // lock, for many lines. What is gathered is written when the program ends normally, or by
  // FlushConsole; a crash loses up to the last 50 ms of such lines. The lines are written by a thread
  // of the log's own, which a fork does not copy: not for a process that forks while gathering.
  static void GatherConsole(bool on);
  static void FlushConsole();

  // A sink stays registered until removed; removing one from inside a sink call is allowed.
  using Sink = std::function<void(LogLevel, std::string_view)>;
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
};

const char* ToString(LogLevel level);

}  // namespace engine
