#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace Nivra {

// The framework's clock helper. Nothing in the game calls it; it stays for the framework's
// completeness. A preference-driven offset shifts LocalTimestamp (a debug aid of the framework).
class TimeUtils {
 public:
  enum class TimeType { LOCAL = 0, SERVER = 1 };

  static inline const std::string KEY_TIME_OFFSET_DAY = "z.tof1";
  static inline const std::string KEY_TIME_OFFSET_SEC = "z.tof2";
  static constexpr std::chrono::sys_seconds epochStart{};

  static TimeType Type() { return type; }
  static void Init() {}
  static void SyncWithServer() {}

  // Whole seconds (truncated) from 1970-01-01 UTC to now, shifted by the integer preferences
  // "z.tof1" (days) and "z.tof2" (seconds).
  static std::int64_t LocalTimestamp();
  // epochStart + ts seconds: the UTC instant when `utc`, else the device's local wall-clock reading
  // of that instant.
  static std::chrono::sys_seconds ToDateTime(std::int64_t ts, bool utc);
  // The device's local reading of epochStart.
  static std::chrono::sys_seconds LocalStart() { return ToDateTime(0, false); }

  static inline std::int64_t timeGap = 0;

 private:
  static inline TimeType type = TimeType::LOCAL;
};

}  // namespace Nivra
