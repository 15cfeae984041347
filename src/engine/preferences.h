#pragma once

#include <string>
#include <string_view>

namespace engine {

// The key-value preferences store ("PlayerPrefs"): int, float and string values under string keys,
// kept in memory and written atomically to "prefs.json" in the data folder by Save() (the engine
// also saves on pause and quit). A key holds one type; reading it as another type gives the default.
class Preferences {
 public:
  static void SetInt(std::string_view key, int value);
  static int GetInt(std::string_view key, int defaultValue = 0);
  static void SetFloat(std::string_view key, float value);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static void SetString(std::string_view key, std::string_view value);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Returns false when the file could not be written (the values stay in memory).
  static bool Save();
  // Drops the in-memory values so the next read loads the file again (tests, a changed data folder).
  static void Reload();
};

}  // namespace engine
