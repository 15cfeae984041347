#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// A calendar date and time of day with its kind, as the day-number and week helpers need it: a UTC
// reading, a local (device wall-clock) reading, or an unspecified one. Millisecond precision.
// Conversions between UTC and local use the device's current UTC offset (engine::Time).
class DateTime {
 public:
  enum class Kind { Unspecified, Utc, Local };
  using Millis = std::chrono::sys_time<std::chrono::milliseconds>;

  DateTime() = default;
  DateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, Kind kind = Kind::Unspecified);

  static DateTime FromUnixMillis(std::int64_t millis, Kind kind);
  // A saved or server time (whole Unix seconds, UTC).
  static DateTime FromUtc(std::chrono::sys_seconds utc) {
    return FromUnixMillis(utc.time_since_epoch().count() * 1000, Kind::Utc);
  }
  static DateTime UtcNow();
  static DateTime Now();
  // Whether year/month/day name a real date in 1..9999.
  static bool IsValidDate(int year, int month, int day);

  Kind kind() const { return kind_; }
  int Year() const;
  int Month() const;
  int Day() const;
  int Hour() const;
  int Minute() const;
  int Second() const;
  // 0 Sunday .. 6 Saturday.
  int DayOfWeek() const;
  // Midnight that starts this reading's day, same kind.
  DateTime Date() const;

  // Local readings shift by the device's offset; UTC ones stay; unspecified ones are taken as the
  // other kind (UTC for ToLocalTime, local for ToUniversalTime) and so shift too.
  DateTime ToUniversalTime() const;
  DateTime ToLocalTime() const;

  DateTime AddSeconds(double seconds) const;
  DateTime AddHours(double hours) const { return AddSeconds(hours * 3600.0); }
  DateTime AddDays(double days) const { return AddSeconds(days * 86400.0); }
  // The reading as milliseconds since 1970-01-01 of its own clock (for UTC: Unix milliseconds).
  std::int64_t ReadingMillis() const { return millis_; }
  // Seconds from `other` to this, whatever the kinds (as a plain subtraction of readings).
  double SecondsSince(const DateTime& other) const { return static_cast<double>(millis_ - other.millis_) / 1000.0; }

  // The reading in the invariant general form, "M/d/yyyy h:mm:ss AM" (as a player's culture-free
  // default shows a date and time).
  std::string ToGeneralString() const;

  bool operator==(const DateTime& o) const { return millis_ == o.millis_ && kind_ == o.kind_; }

 private:
  std::chrono::year_month_day Ymd() const;
  std::int64_t MillisOfDay() const;

  std::int64_t millis_ = 0;
  Kind kind_ = Kind::Unspecified;
};
