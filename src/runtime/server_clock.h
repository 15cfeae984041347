#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/component_base.h"
#include "core/date_time.h"

// The game server's clock, which energy, the daily bonus, timed ad removal and level records run on.
// Seeded from the device's UTC seconds (not real), replaced by the server's time when a reply comes,
// and advanced between syncs by the engine's real-time counter, so neither the device's date setting
// nor the game's time scale moves it. The runtime object carries this component and forwards its
// clock calls here.
//
// Lifetime: the retry delay and the pending time request belong to this component; when it is
// destroyed neither calls back.
class ServerClock : public ComponentBase {
 public:
  static constexpr float RETRY_DELAY = 20.0f;

  // Server times outside 1970-01-01 .. 9999-12-31 (whole Unix seconds) are refused.
  static constexpr long MIN_SERVER_TIME = 0;
  static constexpr long MAX_SERVER_TIME = 253402300799L;

  // ---- clock ----
  // Sets the clock to `time` Unix seconds; a time out of range is logged and leaves the clock as it
  // was (false).
  bool SyncServerTime(long time, bool isRealServerTime);
  // The seed at wake: the device's Unix seconds, not real.
  void SeedFromDevice();
  // Asks "get_current_time"; on any failure tries again RETRY_DELAY seconds later, until it succeeds.
  void TrySyncServerTime();
  void RetrySyncServerTime(float delay);

  DateTime GetServerTimeUTC() const;
  DateTime GetUtcNow() const;
  DateTime GetLocalNowtime() const;
  bool IsRealServerTime() const { return isRealServerTime; }

  // ---- debug offsets (only a Debug build adds them) ----
  void AddDebugDay(int days);
  void AddDebugHour(int hours);
  void AddDebugMinutes(int minutes);
  // Runs the new-day check with GetUtcNow(); the runtime points onCheckNewDay at UserData::CheckNewDay.
  void CheckNewDay();
  std::function<void(const DateTime&)> onCheckNewDay;

  // The whole reply text as Unix seconds: a decimal number (a fraction allowed) truncated toward zero;
  // nullopt for anything else, a time out of range included.
  static std::optional<long> ParseServerTime(std::string_view text);
  // A JSON number of Unix seconds truncated toward zero; nullopt unless finite and in range.
  static std::optional<long> ServerTimeFromNumber(double seconds);

  // The "get_current_time" address; empty uses the build configuration's.
  std::string serverTimeUrl;

  bool isRealServerTime = false;
  double lastSyncServerTime = 0.0;
  double lastSyncDeltaTime = 0.0;
  double lastSyncGameTime = 0.0;
  int debugAddDay = 0;
  int debugAddHours = 0;
  int debugAddMinutes = 0;

 private:
  DateTime WithDebugOffsets(DateTime t) const;
};
