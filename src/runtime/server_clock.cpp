/*
 * Keeps server time as a base value plus the real time elapsed since it was set. SyncServerTime is
 * the one place that writes that base, whether the value comes from the device seed or from a
 * parsed reply, and GetServerTimeUTC adds the elapsed part on each read. A failed or unreadable
 * reply leaves the base alone and schedules another request. The UTC and local getters read the
 * device clock instead, and all three getters share the debug offsets.
 */
#include "runtime/server_clock.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

#include "core/mono_behaviour_ext.h"
#include "core/netwrok_manager.h"
#include "data/project_config.h"
#include "engine/ascii.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/time.h"

namespace {

bool AddsDebugOffsets() { return ProjectConfig::BUILD_MODE == BuildMode::Debug; }

}  // namespace

bool ServerClock::SyncServerTime(long time, bool isReal) {
  if (time < MIN_SERVER_TIME || time > MAX_SERVER_TIME) {
    engine::Log::Warning("ServerClock", "server time " + std::to_string(time) + " is out of range; ignored");
    return false;
  }
  // Taken together with the server time below: the pair is the base from which later reads are
  // advanced, so neither may be updated alone.
  lastSyncGameTime = engine::Time::realtimeSinceStartup();
  // Server minus device clock in seconds, negative when the device runs ahead. Dividing by 1000.0
  // keeps the milliseconds.
  lastSyncDeltaTime = static_cast<double>(time) - static_cast<double>(engine::Time::UtcNowMillis()) / 1000.0;
  lastSyncServerTime = static_cast<double>(time);
  isRealServerTime = isReal;
  return true;
}

void ServerClock::SeedFromDevice() { SyncServerTime(static_cast<long>(engine::Time::UtcNowSeconds()), false); }

std::optional<long> ServerClock::ParseServerTime(std::string_view text) {
  text = engine::AsciiTrim(text);
  // Plain decimal only: strtod alone would also take "0x1p3", "inf" and "nan".
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  // Counts digits on both sides of the point, so "5." and ".5" are accepted while "." and a lone
  // sign are not.
  std::size_t digits = 0;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t expDigits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i, ++expDigits;
    // An exponent mark needs digits after it: "1e" is refused, "1e9" is accepted.
    if (expDigits == 0) return std::nullopt;
  }
  // Anything left over, such as a unit or a second number, makes the whole text invalid instead of
  // being cut off.
  if (i != text.size()) return std::nullopt;
  return ServerTimeFromNumber(std::strtod(std::string(text).c_str(), nullptr));
}

std::optional<long> ServerClock::ServerTimeFromNumber(double seconds) {
  // Checked before the cast: a double beyond long's range cast to long is undefined behaviour.
  double value = std::trunc(seconds);
  // Infinity and NaN survive trunc and are caught here. Because truncation comes first,
  // 1700000000.9 gives 1700000000 and -0.5 gives 0, which is in range.
  if (!std::isfinite(value) || value < static_cast<double>(MIN_SERVER_TIME) ||
      value > static_cast<double>(MAX_SERVER_TIME)) {
    return std::nullopt;
  }
  return static_cast<long>(value);
}

void ServerClock::TrySyncServerTime() {
  auto* net = NetwrokManager::Instance();
  if (!net) return;
  std::string url = serverTimeUrl.empty() ? ProjectConfig::GET_SERVER_TIME_URL() : serverTimeUrl;
  engine::Ref<ServerClock> self(this);
  net->SendHttpRequest(url, "", true, [self](bool success, const std::string& text, const auto&) {
    // The reply may come after the component is gone; the Ref then yields null and nothing is
    // touched.
    ServerClock* clock = self.Get();
    if (!clock) return;
    if (success) {
      if (auto seconds = ParseServerTime(text)) {
        clock->SyncServerTime(*seconds, true);
        return;
      }
      engine::Log::Warning("ServerClock", "server time reply is not a number; retrying");
    }
    // Reached both by a failed request and by a reply that did not parse, which includes a time
    // out of range.
    clock->RetrySyncServerTime(RETRY_DELAY);
  });
}

void ServerClock::RetrySyncServerTime(float delay) {
  MonoBehaviourExt::Delay(this, delay, [this] { TrySyncServerTime(); });
}

DateTime ServerClock::WithDebugOffsets(DateTime t) const {
  if (!AddsDebugOffsets()) return t;
  // Minutes are added as seconds: 1 day, 2 hours and 30 minutes move the time by 95400 seconds.
  return t.AddDays(debugAddDay).AddHours(debugAddHours).AddSeconds(debugAddMinutes * 60.0);
}

DateTime ServerClock::GetServerTimeUTC() const {
  double since = engine::Time::realtimeSinceStartup() - lastSyncGameTime;
  // Rounded to whole milliseconds: a base of 1700000000 read 2.5 seconds later gives
  // 1700000002500.
  auto millis = static_cast<std::int64_t>(std::llround((lastSyncServerTime + since) * 1000.0));
  return WithDebugOffsets(DateTime::FromUnixMillis(millis, DateTime::Kind::Utc));
}

DateTime ServerClock::GetUtcNow() const { return WithDebugOffsets(DateTime::UtcNow()); }

DateTime ServerClock::GetLocalNowtime() const { return WithDebugOffsets(DateTime::Now()); }

void ServerClock::AddDebugDay(int days) {
  debugAddDay += days;
  // The check runs at once, so a debug jump over midnight takes effect without waiting for the
  // next regular check.
  CheckNewDay();
}

void ServerClock::AddDebugHour(int hours) {
  debugAddHours += hours;
  CheckNewDay();
}

void ServerClock::AddDebugMinutes(int minutes) {
  debugAddMinutes += minutes;
  CheckNewDay();
}

void ServerClock::CheckNewDay() {
  // Passes the device's UTC time with offsets, not the synced server time.
  if (onCheckNewDay) onCheckNewDay(GetUtcNow());
}
