#pragma once

#include <map>
#include <string>

// The named stopwatches in use.
struct TimeTag {
  static constexpr const char* APP_DURATION = "app_duration";
  static constexpr const char* LEVEL_DURATION = "level_duration";
  static constexpr const char* DC_LEVEL_DURATION = "dc_level_duration";
  static constexpr const char* SPELL_LEVEL_DURATION = "spell_level_duration";
};

// Named stopwatches on the engine's game clock (seconds since the app started, as of the current frame).
// All state is shared (no instances).
class TimeTracker {
 public:
  TimeTracker() = delete;

  static constexpr bool PrintLog = true;

  // Starts (or restarts) the stopwatch `tag`.
  static void TimeStart(const std::string& tag);
  // The seconds since its start, and the stopwatch is forgotten; 0 for one that is not running.
  static float TimeEnd(const std::string& tag);
  // The seconds since its start, the stopwatch kept running; 0 for one that is not running.
  static float TimeGet(const std::string& tag);
  static float TimeGetFromAppStart();

 private:
  static inline std::map<std::string, double> timeMaps;
};
