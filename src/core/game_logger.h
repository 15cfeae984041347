#pragma once

#include <string>
#include <string_view>

#include "core/string_format.h"
#include "engine/log.h"

// Tagged log lines "[tag] message" with "{0}"-style arguments, written only when `print` is set.
// Whether they reach the log at all is the log filter's business.
class GameLogger {
 public:
  template <class... Args>
  static void Log(bool print, std::string_view tag, std::string_view format, const Args&... args) {
    if (print) engine::Log::Info(tag, StringFormatArgs(format, args...));
  }
  template <class... Args>
  static void LogError(bool print, std::string_view tag, std::string_view format, const Args&... args) {
    if (print) engine::Log::Error(tag, StringFormatArgs(format, args...));
  }
};
