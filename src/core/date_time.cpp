/*
 * Implements the date type on one signed millisecond count plus a kind. Calendar parts are worked
 * out from that count on each call, and each operation returns a new value. Day boundaries go
 * through FloorDiv, which keeps readings before 1970 correct.
 */
#include "core/date_time.h"

#include <cmath>
#include <cstdio>

#include "engine/time.h"

namespace {
constexpr std::int64_t kDayMillis = 86400LL * 1000;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  // Division truncates toward zero, so a negative inexact result is lowered by one: -1 ms belongs
  // to day -1, not day 0.
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
}  // namespace

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, Kind kind) : kind_(kind) {
  using namespace std::chrono;
  // Parts are not checked here: 31 February 2023 rolls over to 3 March. Ask IsValidDate first when
  // the parts may be wrong.
  auto days = sys_days(std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month)) /
                       std::chrono::day(static_cast<unsigned>(day)));
  millis_ = static_cast<std::int64_t>(days.time_since_epoch().count()) * kDayMillis +
            ((hour * 60LL + minute) * 60LL + second) * 1000LL;
}

DateTime DateTime::FromUnixMillis(std::int64_t millis, Kind kind) {
  DateTime dt;
  dt.millis_ = millis;
  dt.kind_ = kind;
  return dt;
}

DateTime DateTime::UtcNow() { return FromUnixMillis(engine::Time::UtcNowMillis(), Kind::Utc); }

DateTime DateTime::Now() { return UtcNow().ToLocalTime(); }

bool DateTime::IsValidDate(int year, int month, int day) {
  // Bounds come first because the chrono types hold only small values; ok() then settles month
  // lengths and leap years, refusing 29 February 2023 but accepting 2024.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return false;
  return std::chrono::year_month_day(std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                     std::chrono::day(static_cast<unsigned>(day)))
      .ok();
}

std::chrono::year_month_day DateTime::Ymd() const {
  return std::chrono::year_month_day(std::chrono::sys_days(std::chrono::days(FloorDiv(millis_, kDayMillis))));
}

// Stays within 0 to 86399999 even for negative counts: -1 gives 86399999, read as 23:59:59.
std::int64_t DateTime::MillisOfDay() const { return millis_ - FloorDiv(millis_, kDayMillis) * kDayMillis; }

int DateTime::Year() const { return static_cast<int>(Ymd().year()); }
int DateTime::Month() const { return static_cast<int>(static_cast<unsigned>(Ymd().month())); }
int DateTime::Day() const { return static_cast<int>(static_cast<unsigned>(Ymd().day())); }
int DateTime::Hour() const { return static_cast<int>(MillisOfDay() / 3600000); }
int DateTime::Minute() const { return static_cast<int>(MillisOfDay() / 60000 % 60); }
int DateTime::Second() const { return static_cast<int>(MillisOfDay() / 1000 % 60); }

int DateTime::DayOfWeek() const {
  std::int64_t days = FloorDiv(millis_, kDayMillis);
  // 1970-01-01 was a Thursday (4).
  return static_cast<int>(((days % 7) + 7 + 4) % 7);
}

DateTime DateTime::Date() const { return FromUnixMillis(FloorDiv(millis_, kDayMillis) * kDayMillis, kind_); }

DateTime DateTime::ToUniversalTime() const {
  if (kind_ == Kind::Utc) return *this;
  // With an offset of 7200 seconds, local 10:00 becomes 08:00 UTC.
  return FromUnixMillis(millis_ - engine::Time::LocalUtcOffsetSeconds() * 1000LL, Kind::Utc);
}

DateTime DateTime::ToLocalTime() const {
  if (kind_ == Kind::Local) return *this;
  return FromUnixMillis(millis_ + engine::Time::LocalUtcOffsetSeconds() * 1000LL, Kind::Local);
}

DateTime DateTime::AddSeconds(double seconds) const {
  // Rounds to the nearest millisecond, so 0.0004 seconds adds nothing.
  return FromUnixMillis(millis_ + static_cast<std::int64_t>(std::llround(seconds * 1000.0)), kind_);
}

std::string DateTime::ToGeneralString() const {
  const int hour = Hour();
  // Hours 0 and 12 both show as 12, told apart by AM and PM; 13 shows as 1.
  const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
  char text[48];
  std::snprintf(text, sizeof text, "%d/%d/%04d %d:%02d:%02d %s", Month(), Day(), Year(), hour12, Minute(), Second(),
                hour < 12 ? "AM" : "PM");
  return text;
}
