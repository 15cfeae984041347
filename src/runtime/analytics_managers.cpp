/*
 * Shapes game events into JSON and passes them on: GAManager to the platform's report call, the
 * other facades to their own sinks. GAManager and the attribution facade turn event values into
 * text, while TAManager keeps their JSON types and adds base properties from the runtime.
 * NewcomerTracker sits in front of GAManager and TAManager and lets an event through only if its
 * stored flag was not yet set.
 */
#include "runtime/analytics_managers.h"

#include <cstdio>
#include <cstdlib>

#include "core/file_util_ex.h"
#include "core/game_utils.h"
#include "data/project_config.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/storage.h"
#include "engine/time.h"
#include "engine/ui/screen.h"
#include "platform/platform.h"
#include "runtime/game_runtime.h"

namespace AnalyticsValue {

// Goes by way of text: the float's short text is parsed as a double, so the JSON shows those
// digits and not the binary error that direct widening would bring in.
Map Float(float value) {
  const std::string text = GameUtils::ToText(value);
  return Map(std::strtod(text.c_str(), nullptr));
}

// Fields are padded with zeros to a fixed width, as in "2024-03-05 07:08:09", so for four-digit
// years the texts sort in time order.
std::string Date(const DateTime& value) {
  const DateTime utc = value.ToUniversalTime();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", utc.Year(), utc.Month(), utc.Day(), utc.Hour(),
                utc.Minute(), utc.Second());
  return buf;
}

std::string ScreenSize() {
  return std::to_string(engine::Screen::width()) + "x" + std::to_string(engine::Screen::height());
}

// Strings are returned as they are, because dump() would put quotes around them. Flags and floats
// use the game's own text form, null gives an empty text, and integers, arrays and objects fall
// through to dump(): 3 becomes "3".
std::string Text(const Map& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_boolean()) return GameUtils::ToText(value.get<bool>());
  if (value.is_number_float()) return GameUtils::ToText(value.get<double>());
  if (value.is_null()) return {};
  return value.dump();
}

}  // namespace AnalyticsValue

namespace {

using Map = AnalyticsValue::Map;

}  // namespace

// ---- GAManager ----

void GAManager::AddParam(const std::string& key, std::string value) {
  // A repeated key is overwritten in place, so it keeps the position of its first use in the
  // report.
  for (auto& [k, v] : param) {
    if (k == key) {
      // A caller's key equal to a common key: the common value is the one the back end reads.
      engine::Log::Warning("Analytics", "report key \"" + key + "\" given twice; the later value is kept");
      v = std::move(value);
      return;
    }
  }
  param.emplace_back(key, std::move(value));
}

// The caller's parameters go in first and the common keys after them, so on a clash the common
// value wins. The list being built is a static shared by all calls, so a report must be finished
// before another one starts.
void GAManager::LogEvent(const std::string& name, const std::optional<Map>& parameters) {
  param.clear();
  if (parameters && parameters->is_object()) {
    for (const auto& [key, value] : parameters->items()) AddParam(key, AnalyticsValue::Text(value));
  }
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  Platform* platform = Platform::Instance();
  const UserData* user = runtime ? &runtime->GetUserData() : nullptr;
  // Without a runtime the creation time is the Unix epoch, reported as time stamp "0"; the user id
  // is then -1, and the group and coins are 0.
  const std::chrono::sys_seconds created = user ? user->CreatedTimestamp() : std::chrono::sys_seconds{};
  AddParam("new_hb_strategy", GameUtils::ToText(user && user->NewHBStrategy()));
  AddParam("hb_cfg_name", user ? user->HBCfgName() : std::string());
  AddParam("udid", platform ? platform->GetUDID() : std::string());
  AddParam("uid", std::to_string(runtime ? runtime->GetAccount().UserId() : -1));
  AddParam("created_time_stamp", std::to_string(created.time_since_epoch().count()));
  AddParam("created_time_utc", AnalyticsValue::Date(DateTime::FromUtc(created)));
  AddParam("ab_group", std::to_string(user ? user->GroupId() : 0));
  AddParam("current_coin", std::to_string(user ? user->Coin() : 0));
  AddParam("version", ProjectConfig::APP_VERSION);
  AddParam("version_code", std::to_string(ProjectConfig::VERSION_CODE));
  AddParam("device", platform ? platform->GetDeviceName() : std::string());
  AddParam("platform", Platform::GetPlatform());
  AddParam("platform_version", platform ? platform->GetPlatformVersion() : std::string());
  AddParam("system_language", platform ? platform->GetSystemLanguage() : std::string());
  AddParam("country_code", platform ? platform->GetCountryCode() : std::string());
  // Carries the value before the increment at the end, so the first report has sequence 0. The
  // counter also moves on when there is no platform to report through.
  AddParam("sequence", std::to_string(globalSeq));
  AddParam("unix_timestamp", std::to_string(GameUtils::GetUnixTimestamp()));
  AddParam("timezone", GameUtils::GetTimeZone());
  AddParam("screen_size", AnalyticsValue::ScreenSize());
  Map json = Map::object();
  for (const auto& [k, v] : param) json[k] = v;
  param.clear();
  // The replace handler puts a substitute character where a text holds invalid UTF-8; with the
  // default handler dump() would throw and the report would be lost. The indent of -1 keeps the
  // JSON on one line.
  if (platform) platform->GAReport(name, json.dump(-1, ' ', false, Map::error_handler_t::replace));
  ++globalSeq;
}

// ---- TAManager ----

void TAManager::Init() {
  Platform* platform = Platform::Instance();
  Map id = Map::object();
  id["distinct_id"] = platform ? platform->GetUDID() : std::string();
  sink_.Write("identify", id, Map::object(), engine::Time::UtcNowMillis());
}

void TAManager::OnUserLogin(const std::string& uid) {
  Map p = Map::object();
  p["account_id"] = uid;
  sink_.Write("login", p, Map::object(), engine::Time::UtcNowMillis());
}

void TAManager::OnUserLogout() {
  // Flushed first, so that records written under the account are pushed out before the logout
  // record is added.
  Flush();
  sink_.Write("logout", Map::object(), Map::object(), engine::Time::UtcNowMillis());
}

void TAManager::Track(const std::string& eventName, bool all_base_event) {
  Track(eventName, Map::object(), all_base_event);
}

void TAManager::Track(const std::string& eventName, const Map& properties, bool all_base_event) {
  // The sink receives two objects: the event's own properties alone, and the base set with those
  // properties merged in. With base {a:1, b:2} and event {b:3} the second one is {a:1, b:3}.
  // Properties that are not an object count as empty.
  Map base = GameRuntime::getBaseEventProperties(all_base_event, seq);
  // The event's own keys lie over the base ones.
  if (properties.is_object()) {
    for (const auto& [key, value] : properties.items()) base[key] = value;
  }
  sink_.Write(eventName, properties.is_object() ? properties : Map::object(), base, engine::Time::UtcNowMillis());
}

void TAManager::UserSet(const Map& properties) {
  sink_.Write("user_set", properties, Map::object(), engine::Time::UtcNowMillis());
}

void TAManager::Flush() { sink_.Flush(); }

// ---- AppsFlyerManager ----

void AppsFlyerManager::Init(const std::function<void()>& onCompleted) {
  // A retried loading runs this again: the SDK starts once.
  if (started_) {
    // The callback still runs on a repeated call, so a caller waiting for it can go on.
    if (onCompleted) onCompleted();
    return;
  }
  // The developer key is the deployment's (deployment settings), never written to the event file.
  const bool hasKey = !ProjectConfig::AppsFlyerDevKey().empty();
  // A missing key is only logged; the start record is written and onCompleted runs all the same.
  if (!hasKey) engine::Log::Warning("Analytics", "attribution developer key missing from the deployment settings");
  Map p = Map::object();
  p["app_id"] = ProjectConfig::PACKAGE_ID_ANDROID;
  p["callback_object"] = CALLBACK_OBJECT;
  p["has_dev_key"] = hasKey;
  sink_.Write("start", p, Map::object(), engine::Time::UtcNowMillis());
  sink_.Flush();
  // Set before the callback, so an Init called from inside it takes the early return and does not
  // write a second start record.
  started_ = true;
  if (onCompleted) onCompleted();
}

void AppsFlyerManager::SetCustomerUserId(int userId) {
  Map p = Map::object();
  p["customer_user_id"] = std::to_string(userId);
  sink_.Write("set_customer_user_id", p, Map::object(), engine::Time::UtcNowMillis());
}

// Looks in memory, then in the stored file, and makes a new UUID only when both give nothing. An
// empty file counts as no id.
std::string AppsFlyerManager::GetAFDeviceId() {
  if (!deviceId_.empty()) return deviceId_;
  const auto path = engine::Storage::PersistentDataPath() / "analytics" / "attribution_device_id";
  if (auto stored = engine::ReadFile(path); stored && !stored->empty())
    return deviceId_ = *stored;
  deviceId_ = GameUtils::GenUUID();
  FileUtilEx::MakeDirs(path, true);
  std::string error;
  // When the write fails, the id is still returned and stays the same for this run, but a later
  // run will not find it in the file.
  if (!engine::AtomicWriteFile(path, deviceId_, engine::FileAccess::OwnerOnly, &error)) {
    engine::Log::Warning("Analytics", "attribution device id not kept: " + error);
  }
  return deviceId_;
}

void AppsFlyerManager::LogEvent(const std::string& name, const AnalyticsValue::Map& parameters) {
  Map texts = Map::object();
  if (parameters.is_object()) {
    for (const auto& [key, value] : parameters.items()) texts[key] = AnalyticsValue::Text(value);
  }
  sink_.Write(name, texts, Map::object(), engine::Time::UtcNowMillis());
  // Each attribution event is flushed at once, unlike TAManager::Track, which leaves flushing to
  // its caller.
  sink_.Flush();
}

// ---- AppAnalyticsManager ----

void AppAnalyticsManager::SetUserProperty(const std::string& key, const std::string& value) {
  AnalyticsValue::Map p = AnalyticsValue::Map::object();
  p[key] = value;
  sink_.Write("set_user_property", p, AnalyticsValue::Map::object(), engine::Time::UtcNowMillis());
  sink_.Flush();
}

// ---- NewcomerTracker ----

namespace {

// True when the flag was already set; otherwise sets and saves it (before the report, so a failed
// report is not repeated).
bool TakeFlag(const std::string& key) {
  // Only the value 1 counts as set. If saving fails the event is still reported, and it may be
  // reported again after a restart.
  if (engine::Preferences::GetInt(key, 0) == 1) return true;
  engine::Preferences::SetInt(key, 1);
  if (!engine::Preferences::Save()) engine::Log::Warning("Analytics", "once-per-device flag not saved: " + key);
  return false;
}

}  // namespace

void NewcomerTracker::TrackEventOnce(const std::string& eventName, const std::optional<Map>& parameters,
                                     bool /*withFullBaseBI*/, const std::optional<std::string>& flagName) {
  // The flag is named after the event unless flagName is given. Events that share a flagName count
  // as one: whichever comes first is reported and the rest are dropped.
  if (TakeFlag(flagName.value_or(eventName))) return;
  GAManager::LogEvent(eventName, parameters);
}

void NewcomerTracker::TrackEventOnceByTA(const std::string& eventName, const std::optional<Map>& parameters,
                                         bool withFullBaseBI, const std::optional<std::string>& flagName) {
  // The prefix keeps these flags apart from those of TrackEventOnce: an event "x" uses "x" there
  // and "ta_x" here, so it can go out once by each route.
  if (TakeFlag("ta_" + flagName.value_or(eventName))) return;
  if (TAManager* ta = TAManager::Instance()) ta->Track(eventName, parameters.value_or(Map::object()), withFullBaseBI);
}
