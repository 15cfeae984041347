/*
 * Computes the shifted local timestamp and turns timestamps into calendar time points.
 */
#include "framework/time_utils.h"

#include "engine/preferences.h"
#include "engine/time.h"

namespace Nivra {

std::int64_t TimeUtils::LocalTimestamp() {
  std::int64_t days = engine::Preferences::GetInt(KEY_TIME_OFFSET_DAY, 0);
  std::int64_t seconds = engine::Preferences::GetInt(KEY_TIME_OFFSET_SEC, 0);
  // Both offsets may be negative: days -1 and seconds 30 shift the result by -86370.
  return engine::Time::UtcNowMillis() / 1000 + days * 86400 + seconds;
}

std::chrono::sys_seconds TimeUtils::ToDateTime(std::int64_t ts, bool utc) {
  // The offset is the device's present one, whatever date ts names.
  std::int64_t shift = utc ? 0 : engine::Time::LocalUtcOffsetSeconds();
  return epochStart + std::chrono::seconds(ts + shift);
}

}  // namespace Nivra
