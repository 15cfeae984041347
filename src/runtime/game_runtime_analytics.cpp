/*
 * Builds the property sets that describe the device, the player and the play statistics for
 * analytics, as JSON objects that keep the order in which keys are added. Device facts are read
 * afresh from the platform for each set that needs them, and player figures come from the
 * runtime's saved data. The event set is static, so it must look the runtime up and cope with
 * there being none; the other sets work on their own runtime's data, and one of them merges the
 * rest.
 */
#include <string>

#include "core/game_utils.h"
#include "data/project_config.h"
#include "platform/platform.h"
#include "runtime/analytics_managers.h"
#include "runtime/game_runtime.h"

namespace {

using Json = nlohmann::ordered_json;

// The platform bridge's answers; empty texts when there is no bridge.
struct DeviceFacts {
  std::string device, platform, platformVersion, language, country, udid;
  static DeviceFacts Read() {
    DeviceFacts f;
    f.platform = Platform::GetPlatform();
    if (Platform* p = Platform::Instance()) {
      f.device = p->GetDeviceName();
      f.platformVersion = p->GetPlatformVersion();
      f.language = p->GetSystemLanguage();
      f.country = p->GetCountryCode();
      f.udid = p->GetUDID();
    }
    return f;
  }
};

// A player without a Stack record is reported at level 0, so callers need no null check.
int StackLevel(UserData& user, bool highest) {
  PuzzleRecord* record = user.GetPuzzleRecord(PuzzleType::MainStack);
  if (!record) return 0;
  return highest ? record->MaxLevel() : record->Level();
}

}  // namespace

// The value sent is the one before the increment: a counter at 7 yields 7 and is left at 8.
Json GameRuntime::getBaseEventProperties(bool all, int& seq) {
  const DeviceFacts f = DeviceFacts::Read();
  Json props = Json::object();
  props["current_sequence"] = IncreaseSequence(seq);
  props["current_version"] = ProjectConfig::APP_VERSION;
  props["current_version_code"] = ProjectConfig::VERSION_CODE;
  props["current_device"] = f.device;
  props["current_platform"] = f.platform;
  props["current_platform_version"] = f.platformVersion;
  props["current_system_language"] = f.language;
  props["current_country_code"] = f.country;
  props["current_timezone"] = GameUtils::GetTimeZone();
  props["current_screen_size"] = AnalyticsValue::ScreenSize();
  props["current_udid"] = f.udid;
  if (all) {
    GameRuntime* runtime = InstanceIfExists();
    // With no runtime object the four player keys are still written, as zeros, so the event keeps
    // the same shape.
    UserData* user = runtime ? &runtime->GetUserData() : nullptr;
    props["current_coin"] = user ? user->Coin() : 0;
    props["current_energy"] = user ? user->Energy() : 0;
    props["current_stack_level"] = user ? StackLevel(*user, false) : 0;
    props["current_max_stack_level"] = user ? StackLevel(*user, true) : 0;
  }
  return props;
}

Json GameRuntime::GetBaseProps(bool /*all*/) {
  const DeviceFacts f = DeviceFacts::Read();
  Json props = Json::object();
  props["init_version_code"] = userData->FirstInstallVersion();
  props["version_code"] = ProjectConfig::VERSION_CODE;
  props["device"] = f.device;
  props["screen_size"] = AnalyticsValue::ScreenSize();
  props["platform"] = f.platform;
  props["platform_version"] = f.platformVersion;
  props["system_language"] = f.language;
  props["country_code"] = f.country;
  props["timezone"] = GameUtils::GetTimeZone();
  props["udid"] = f.udid;
  props["ab_group"] = userData->GroupId();
  props["created_time_stamp"] = AnalyticsValue::Date(DateTime::FromUtc(userData->CreatedTimestamp()));
  props["refresh_time_stamp"] = AnalyticsValue::Date(GetServerTimeUTC());
  return props;
}

Json GameRuntime::GetAssetProps(bool /*all*/) {
  Json props = Json::object();
  props["coin"] = userData->Coin();
  props["energy"] = userData->Energy();
  props["max_stack_level"] = StackLevel(*userData, true);
  return props;
}

// The flag reaches only the statistics dictionary; the base and asset parts are the same either
// way.
Json GameRuntime::GetAllUserProps(bool all) {
  Json props = GetBaseProps(false);
  for (const Json& part : {GetAssetProps(false), userData->GetStatistics().ToDictionary(all)}) {
    // Assigning to a key that is already there changes its value but not its place in the order.
    for (const auto& [key, value] : part.items()) props[key] = value;
  }
  return props;
}
