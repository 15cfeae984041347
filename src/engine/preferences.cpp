/*
 * Holds preferences as one JSON object in an engine service, read from disk on first use and
 * written back only by Save. Each value is wrapped in a small object whose single key names its
 * type, which is how the getters tell a wrong type from a right one. Reads and writes go through
 * Values(), which does the loading; changes set the dirty flag that Save checks.
 */
#include "engine/preferences.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/storage.h"

namespace engine {
namespace {

using Json = nlohmann::ordered_json;

struct PrefsState final : EngineService {
  bool loaded = false;
  bool dirty = false;
  Json values = Json::object();
};

PrefsState& State() { return Engine::Get().service<PrefsState>(ServiceId::Preferences); }

std::filesystem::path PrefsPath() { return Storage::PersistentDataPath() / "prefs.json"; }

Json& Values() {
  auto& state = State();
  if (!state.loaded) {
    // Set before the read, so a missing or broken file is tried, and warned about, only once until
    // Reload.
    state.loaded = true;
    state.values = Json::object();
    ReadFileError error;
    if (auto text = ReadFile(PrefsPath(), MAX_DATA_FILE_BYTES, &error)) {
      // With exceptions off, bad text gives a discarded value, which fails is_object() just as a
      // valid array or number does.
      Json parsed = Json::parse(*text, nullptr, false);
      if (parsed.is_object()) {
        state.values = std::move(parsed);
      } else {
        Log::Warning("Prefs", "prefs.json is unreadable; starting with no preferences");
      }
    } else if (!error.missing) {
      Log::Warning("Prefs", "prefs.json does not read (" + error.reason + "); starting with no preferences");
    }
  }
  return state.values;
}

void Set(std::string_view key, Json value) {
  Values()[std::string(key)] = std::move(value);
  State().dirty = true;
}

// The pointer leads into the stored JSON, so use it before the next Set or erase: ordered_json
// keeps its members in a vector, which may move them.
const Json* Find(std::string_view key) {
  auto& values = Values();
  auto it = values.find(std::string(key));
  return it == values.end() ? nullptr : &*it;
}

}  // namespace

std::unique_ptr<EngineService> MakePreferencesService() { return std::make_unique<PrefsState>(); }

// The braces build an object, so SetInt("lives", 3) stores {"lives": {"i": 3}}. Setting the key as
// another type replaces the whole wrapper.
void Preferences::SetInt(std::string_view key, int value) { Set(key, Json{{"i", value}}); }
void Preferences::SetFloat(std::string_view key, float value) { Set(key, Json{{"f", value}}); }
void Preferences::SetString(std::string_view key, std::string_view value) { Set(key, Json{{"s", value}}); }

int Preferences::GetInt(std::string_view key, int defaultValue) {
  const Json* v = Find(key);
  if (!v || !v->contains("i") || !(*v)["i"].is_number_integer()) return defaultValue;
  return (*v)["i"].get<int>();
}

float Preferences::GetFloat(std::string_view key, float defaultValue) {
  const Json* v = Find(key);
  if (!v || !v->contains("f") || !(*v)["f"].is_number()) return defaultValue;
  return (*v)["f"].get<float>();
}

std::string Preferences::GetString(std::string_view key, std::string_view defaultValue) {
  const Json* v = Find(key);
  if (!v || !v->contains("s") || !(*v)["s"].is_string()) return std::string(defaultValue);
  return (*v)["s"].get<std::string>();
}

bool Preferences::HasKey(std::string_view key) { return Find(key) != nullptr; }

void Preferences::DeleteKey(std::string_view key) {
  if (Values().erase(std::string(key)) > 0) State().dirty = true;
}

void Preferences::DeleteAll() {
  // Assigning through Values() leaves the state marked as loaded; otherwise the next read would
  // bring the old file's values back.
  Values() = Json::object();
  State().dirty = true;
}

bool Preferences::Save() {
  auto& state = State();
  if (!state.dirty) return true;
  std::string error;
  // The replace handler swaps invalid UTF-8 for a substitute character; the default one would
  // throw.
  std::string text = Values().dump(-1, ' ', false, Json::error_handler_t::replace);
  if (!AtomicWriteFile(PrefsPath(), text, FileAccess::OwnerOnly, &error)) {
    Log::Error("Prefs", "could not save preferences: " + error);
    return false;
  }
  // Cleared only after a successful write, so a failed Save is tried again by the next one.
  state.dirty = false;
  return true;
}

// The dirty flag is reset too, so unsaved changes are lost.
void Preferences::Reload() { State() = PrefsState{}; }

}  // namespace engine
