/*
 * Plans the local reminders and hands them to the platform. Each pause or resume first cancels
 * what was planned; a pause with notifications enabled then builds a new list: normal texts for
 * today and tomorrow, recall texts for the thirty days after. Every entry starts as a local clock
 * reading, becomes a UTC instant with the offset valid on that day, and is stored as a delay in
 * milliseconds. Ids are given once the list is complete. Switching notifications on runs a
 * separate path that asks for permission and switches the setting off again on refusal.
 */
#include "runtime/notification_logic.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <ctime>

#include "core/game_event_component.h"
#include "core/property_events.h"
#include "data/game_settings.h"
#include "data/localization_manager.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/time.h"
#include "platform/platform.h"

namespace {

// tm_gmtoff is local time minus UTC in seconds and includes daylight saving at that instant.
int SystemOffsetAt(std::int64_t utcSeconds) {
  std::time_t t = static_cast<std::time_t>(utcSeconds);
  std::tm local{};
  ::localtime_r(&t, &local);
  return static_cast<int>(local.tm_gmtoff);
}

// The device clock's offset now, moved by the system's daylight-saving change between now and then.
int DefaultOffsetAt(std::int64_t utcSeconds) {
  // Example: the device is at 3600 now, and the system gives 3600 for now and 7200 for the target;
  // 3600 + 7200 - 3600 = 7200. If the device and the system agree on now, the result is simply the
  // system's offset at the target.
  return engine::Time::LocalUtcOffsetSeconds() + SystemOffsetAt(utcSeconds) -
         SystemOffsetAt(engine::Time::UtcNowSeconds());
}

NotificationLogic::OffsetRule& Rule() {
  // Built on first use, so a rule can be set at any point of start-up. An empty rule selects
  // DefaultOffsetAt.
  static NotificationLogic::OffsetRule rule;
  return rule;
}

int OffsetAt(std::int64_t utcSeconds) { return Rule() ? Rule()(utcSeconds) : DefaultOffsetAt(utcSeconds); }

const char* Flag(bool value) { return value ? "True" : "False"; }

// Drops every character outside the basic plane (4-byte UTF-8 sequences: the UTF-16 surrogates).
std::string DropSupplementary(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length; a byte that fits no pattern counts as one and is
    // copied. "Hi", a 4-byte emoji and "!" come out as "Hi!".
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // Keeps a sequence cut off by the end of the text from running past it.
    len = std::min(len, text.size() - i);
    if (len != 4) out.append(text, i, len);
    i += len;
  }
  return out;
}

}  // namespace

void NotificationLogic::SetUtcOffsetRule(OffsetRule rule) { Rule() = std::move(rule); }

namespace {

NotificationLogic::PermissionSource& Permissions() {
  static NotificationLogic::PermissionSource source;
  return source;
}

}  // namespace

void NotificationLogic::SetPermissionSource(PermissionSource source) { Permissions() = std::move(source); }

std::int64_t NotificationLogic::LocalToUtcSeconds(std::int64_t localSeconds) {
  // Two passes settle on the offset of the target instant, not of now.
  std::int64_t utc = localSeconds - engine::Time::LocalUtcOffsetSeconds();
  // Example: the offset is 3600 now and 7200 on the target day, and the reading is 20:00. The
  // first guess is 19:00 UTC; the offset there is 7200, which gives 18:00 UTC, and the second pass
  // confirms it.
  utc = localSeconds - OffsetAt(utc);
  return localSeconds - OffsetAt(utc);
}

void NotificationLogic::registerEvents() {
  GetEventComp()->Listen<PropertyEvents::NotificationEnabled>(
      [this](const PropertyEvents::NotificationEnabled& e) { OnNotificationEnabled(e); });
}

void NotificationLogic::OnNotificationEnabled(const PropertyEvents::NotificationEnabled& e) {
  engine::Log::Info(std::string("Notification State = ") + Flag(e.enabled));
  // Switching off needs no permission, so nothing is asked.
  if (!e.enabled) return;
  // The answers may come on a later frame: the platform is looked up again when each arrives.
  auto status = [](const StatusCallback& onResult) {
    if (const auto& custom = Permissions().status) return custom(onResult);
    if (Platform* platform = Platform::Instance()) platform->GetNotificationStatus(onResult);
  };
  auto request = [](const StatusCallback& onResult) {
    if (const auto& custom = Permissions().request) return custom(onResult);
    if (Platform* platform = Platform::Instance()) platform->RequestNotificationPermission(onResult);
  };
  // The request is made only when the status is not yet Authorized. None of these callbacks holds
  // this object, so an answer may arrive after it is gone.
  status([request](NotifyStatus current) {
    if (current == NotifyStatus::Authorized) return;
    request([](NotifyStatus answer) {
      if (answer == NotifyStatus::Authorized) return;
      engine::Log::Info("Notification permission refused: notifications switched off");
      if (GameSettings* settings = GameSettings::Instance()) settings->SetNotificationEnabled(false);
    });
  });
}

void NotificationLogic::OnApplicationPause(bool paused) {
  engine::Log::Info(std::string("OnApplactionPause") + Flag(paused));
  Platform* platform = Platform::Instance();
  // Cancelling has to come before scheduling: the other way round it would remove the new
  // reminders, and without it each pause would add another set.
  if (platform) platform->CancelNotifications();
  GameSettings* settings = GameSettings::InstanceIfExists();
  if (paused && settings && settings->NotificationEnabled()) ScheduleNotifications();
}

NotifyObjectList NotificationLogic::ScheduleNotifications() {
  NotifyObjectList list;
  ScheduleNotificationsForNormal(list);
  ScheduleNotificationsForInactiveUsers(list);
  if (!list.list.empty()) {
    // Ids are given after both groups are in the list, so they run on across them, and before the
    // dump and the platform read them.
    AdjustNotificationId(list);
    DumpNotificationInfo(list);
    if (Platform* platform = Platform::Instance()) platform->ScheduleNotifications(list);
  }
  return list;
}

void NotificationLogic::ScheduleNotificationsForNormal(NotifyObjectList& list) {
  const std::string title = GetLocalizedString("TID_NOTIFICATION_TITLE");
  // Shared by the picks below so that two neighbouring reminders differ in text; -1 matches no
  // drawn id, which leaves the first pick free.
  int lastId = -1;
  // From 20:00 on, today's reminder would lie in the past, and the minimum delay in
  // CreateNotification would make it fire after one second.
  if (DateTime::Now().Hour() < 20) ScheduleNotificationsFor(list, 0, title, RandomNormalContent(lastId), 20, 0, 0);
  ScheduleNotificationsFor(list, 1, title, RandomNormalContent(lastId), 12, 0, 0);
  ScheduleNotificationsFor(list, 1, title, RandomNormalContent(lastId), 20, 0, 0);
}

void NotificationLogic::ScheduleNotificationsForInactiveUsers(NotifyObjectList& list) {
  const std::string title = GetLocalizedString("TID_NOTIFICATION_RECALL_TITLE");
  int lastId = -1;
  for (int i = 0; i < TIMES_OF_NOTIFICATIONS_TO_AWAKE_INACTIVE_USERS; ++i) {
    // Covers days 2 to 31, directly after the two reminders of day 1. With today's one the whole
    // list has 33 entries, otherwise 32.
    ScheduleNotificationsFor(list, 2 + i, title, RandomRecallContent(lastId), 20, 0, 0);
  }
}

void NotificationLogic::ScheduleNotificationsFor(NotifyObjectList& list, int day, const std::string& title,
                                                 const std::string& content, int hour, int min, int seconds) {
  list.list.push_back(
      CreateNotification(title, content, GetNewDateTime(day, hour, min, seconds, DateTime::Kind::Local)));
}

DateTime NotificationLogic::GetNewDateTime(int day, int hour, int min, int sec, DateTime::Kind kind) {
  const DateTime today = DateTime::Now().Date();
  // A local reading has no daylight-saving jumps: whole days and hours add plainly.
  const std::int64_t millis = today.ReadingMillis() + ((day * 24LL + hour) * 3600LL + min * 60LL + sec) * 1000LL;
  return DateTime::FromUnixMillis(millis, kind);
}

NotifyObject NotificationLogic::CreateNotification(const std::string& title, const std::string& content,
                                                   const DateTime& endTime) {
  // The delay is between instants: the target's own offset is used, so a daylight-saving change
  // before it does not move it by an hour.
  const std::int64_t target = endTime.kind() == DateTime::Kind::Utc ? endTime.ReadingMillis() / 1000
                                                                    : LocalToUtcSeconds(endTime.ReadingMillis() / 1000);
  const std::int64_t now = engine::Time::UtcNowSeconds();
  NotifyObject n;
  n.title = HandleEmojiText(title);
  n.content = HandleEmojiText(content);
  // A target 90 s ahead gives 90000 ms; one that is now or already past is raised to 1000 ms, so
  // the delay is never zero or negative.
  n.time = std::max<std::int64_t>(target - now, 1) * 1000;
  return n;
}

std::string NotificationLogic::RandomNormalContent(int& lastId) {
  // Draws again until the id differs from the caller's last one, then writes it back for the next
  // call. The loop can end because the range holds more than one id.
  int id = lastId;
  while (id == lastId) id = engine::Random::Range(1, 4);
  lastId = id;
  return GetLocalizedString("TID_NOTIFICATION_NORMAL" + std::to_string(id));
}

std::string NotificationLogic::RandomRecallContent(int& lastId) {
  int id = lastId;
  while (id == lastId) id = engine::Random::Range(1, 4);
  lastId = id;
  return GetLocalizedString("TID_NOTIFICATION_RECALL" + std::to_string(id));
}

void NotificationLogic::AdjustNotificationId(NotifyObjectList& list) {
  int id = 1;
  // Numbers entries from 1 in list order, so no two reminders of one schedule share an id.
  for (auto& n : list.list) n.type = id++;
}

void NotificationLogic::DumpNotificationInfo(const NotifyObjectList& list) {
  std::string text = "===- Scheduled Notifications -===\n";
  const std::int64_t now = engine::Time::UtcNowMillis();
  for (const auto& n : list.list) {
    // The list holds delays, so the clock time is worked out again from now and can differ
    // slightly from the instant first aimed at.
    const DateTime at = DateTime::FromUnixMillis(now + n.time, DateTime::Kind::Utc).ToLocalTime();
    char when[40];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", at.Year(), at.Month(), at.Day(), at.Hour(),
                  at.Minute(), at.Second());
    text += "\tNotification (" + std::to_string(n.type) + ")\n";
    text += std::string("\t\tScheduleTime: (") + when + ")\n";
    text += "\t\tSeconds: (" + std::to_string(n.time / 1000) + ")\n";
    text += "\t\tTitle: (" + n.title + ")\n";
    text += "\t\tContent: (" + n.content + ")\n";
  }
  text += "===- The End -===\n";
  // Detail for an engineer: the desktop plug-in logs one line with the count.
  engine::Log::Debug(text);
}

std::string NotificationLogic::GetLocalizedString(const std::string& tid) {
  LocalizationManager* manager = LocalizationManager::Instance();
  // Without a manager the key itself becomes the visible text.
  return manager ? manager->Translate(tid) : tid;
}

std::string NotificationLogic::HandleEmojiText(const std::string& text) const {
  Platform* platform = Platform::Instance();
  const std::string version = platform ? platform->GetPlatformVersion() : std::string();
  // With no platform or no version there is nothing to judge by, and the text stays as it is.
  if (version.empty()) return text;
  // The whole leading number: "10" and "14" are versions ten and fourteen, not one.
  int major = 0;
  // Parsing stops at the first character that is no digit: "5.1.1" gives 5 and loses its emoji,
  // "14" gives 14 and keeps them.
  auto [end, err] = std::from_chars(version.data(), version.data() + version.size(), major);
  if (err != std::errc() || end == version.data()) {
    if (unnumberedVersionLogged_ != version) {
      unnumberedVersionLogged_ = version;
      engine::Log::Info("Platform version \"" + version + "\" has no leading number; emoji kept");
    }
    // An unreadable version counts as the first one with emoji support, so the comparison below
    // keeps the text whole.
    major = ANDROID_VERSION_TO_SUPPORT_EMOJ;
  }
  return major < ANDROID_VERSION_TO_SUPPORT_EMOJ ? DropSupplementary(text) : text;
}
