/*
 * Answers typed lookups from one JSON object that is loaded on first use. All getters go through
 * Find, which tries the overrides before the file's values; a missing key or a value of the wrong
 * type yields the caller's default, the latter with a warning. The state is a single
 * function-local static with no lock around its use.
 */
#include "core/deploy_settings.h"

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/storage.h"

namespace {

using Json = nlohmann::ordered_json;

struct SettingsState {
  bool loaded = false;
  Json values = Json::object();
  Json overrides = Json::object();
};

SettingsState& State() {
  static SettingsState state;
  return state;
}

// The pointer leads into the shared state, so a later Reload or override may invalidate it; the
// getters copy the value out at once.
const Json* Find(std::string_view key) {
  auto& state = State();
  if (!state.loaded) {
    // Set before the read, so a missing or damaged file is tried once and not again on every
    // lookup, until Reload.
    state.loaded = true;
    auto path = engine::Storage::StreamingAssetsPath() / "deploy_settings.json";
    if (auto text = engine::ReadFile(path, engine::ANY_FILE_SIZE)) {
      // With exceptions off, bad text gives a discarded value, which fails is_object just as an
      // array or a number does.
      Json parsed = Json::parse(*text, nullptr, false);
      if (parsed.is_object()) {
        state.values = std::move(parsed);
      } else {
        engine::Log::Error("Settings", "deploy_settings.json is not a JSON object; using the shipped values");
      }
    }
  }
  std::string k(key);
  // An override of the wrong type still hides the file's value: the getter then returns its
  // default.
  if (auto it = state.overrides.find(k); it != state.overrides.end()) return &*it;
  if (auto it = state.values.find(k); it != state.values.end()) return &*it;
  return nullptr;
}

}  // namespace

int DeploySettings::GetInt(std::string_view key, int defaultValue) {
  const Json* v = Find(key);
  if (!v) return defaultValue;
  // A number written as 3.0 is a float in JSON terms and is refused here.
  if (!v->is_number_integer()) {
    engine::Log::Warning("Settings", "setting " + std::string(key) + " is not an integer; using the default");
    return defaultValue;
  }
  return v->get<int>();
}

std::string DeploySettings::GetString(std::string_view key, std::string_view defaultValue) {
  const Json* v = Find(key);
  if (!v) return std::string(defaultValue);
  if (!v->is_string()) {
    engine::Log::Warning("Settings", "setting " + std::string(key) + " is not a string; using the default");
    return std::string(defaultValue);
  }
  return v->get<std::string>();
}

bool DeploySettings::GetBool(std::string_view key, bool defaultValue) {
  const Json* v = Find(key);
  if (!v) return defaultValue;
  if (!v->is_boolean()) {
    engine::Log::Warning("Settings", "setting " + std::string(key) + " is not a boolean; using the default");
    return defaultValue;
  }
  return v->get<bool>();
}

void DeploySettings::Reload() {
  auto overrides = std::move(State().overrides);
  // Resets loaded as well, so the next lookup reads the file; the overrides are moved out first to
  // survive this.
  State() = SettingsState{};
  State().overrides = std::move(overrides);
}

void DeploySettings::SetOverrideForTesting(std::string_view key, std::string_view jsonValue) {
  Json parsed = Json::parse(jsonValue, nullptr, false);
  // Text that does not parse is kept as a string: 12 becomes an integer and true a boolean, but
  // abc becomes "abc".
  if (parsed.is_discarded()) parsed = std::string(jsonValue);
  State().overrides[std::string(key)] = std::move(parsed);
}
