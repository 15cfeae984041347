#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/date_time.h"
#include "core/logic_base.h"
#include "platform/native_payloads.h"

namespace PropertyEvents {
class NotificationEnabled;
}

// Keeps the reminders to come back: cancelled at every pause and resume, scheduled only when the
// app goes to the background with notifications on. Ten minutes of play leave nothing behind.
class NotificationLogic : public LogicBase {
 public:
  static constexpr int TIMES_OF_NOTIFICATIONS_TO_AWAKE_INACTIVE_USERS = 30;
  int ANDROID_VERSION_TO_SUPPORT_EMOJ = 6;

  // Local time minus UTC, in seconds, at a UTC instant. The default follows the device clock and the
  // system's daylight-saving rules; tests set their own rule (none restores the default).
  using OffsetRule = std::function<int(std::int64_t utcSeconds)>;
  static void SetUtcOffsetRule(OffsetRule rule);

  // Where the notification status and the answer to a permission request come from. The default asks
  // the platform bridge (whose desktop stand-in always grants); tests set their own (none restores it).
  using StatusCallback = std::function<void(NotifyStatus)>;
  struct PermissionSource {
    std::function<void(const StatusCallback&)> status;
    std::function<void(const StatusCallback&)> request;
  };
  static void SetPermissionSource(PermissionSource source);

  void OnNotificationEnabled(const PropertyEvents::NotificationEnabled& e);
  void OnApplicationPause(bool paused) override;

  NotifyObjectList ScheduleNotifications();
  void ScheduleNotificationsForNormal(NotifyObjectList& list);
  void ScheduleNotificationsForInactiveUsers(NotifyObjectList& list);
  void ScheduleNotificationsFor(NotifyObjectList& list, int day, const std::string& title, const std::string& content,
                                int hour, int min, int seconds);
  // `endTime`: the local reading (DateTime::Kind::Local) at which it fires.
  NotifyObject CreateNotification(const std::string& title, const std::string& content, const DateTime& endTime);
  static DateTime GetNewDateTime(int day, int hour, int min, int sec, DateTime::Kind kind);
  std::string RandomNormalContent(int& lastId);
  std::string RandomRecallContent(int& lastId);
  static void AdjustNotificationId(NotifyObjectList& list);
  static void DumpNotificationInfo(const NotifyObjectList& list);
  static std::string GetLocalizedString(const std::string& tid);
  std::string HandleEmojiText(const std::string& text) const;

  // Whole Unix seconds (UTC) of a local reading, with the offset in force at that instant.
  static std::int64_t LocalToUtcSeconds(std::int64_t localSeconds);

 protected:
  void registerEvents() override;

 private:
  mutable std::string unnumberedVersionLogged_;  // told once, not for every text of every schedule
};
