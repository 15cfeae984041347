#pragma once

#include <string>
#include <string_view>

// The deployment settings: keys, identifiers and addresses that differ between deployments (server
// origins, the request body key, the save mask, platform ids, links). They are read once from
// StreamingAssetsPath()/"deploy_settings.json"; every reader passes the shipped value as its default,
// so a missing file or key still runs the shipped build. A damaged file is logged and ignored.
class DeploySettings {
 public:
  static int GetInt(std::string_view key, int defaultValue);
  static std::string GetString(std::string_view key, std::string_view defaultValue);
  static bool GetBool(std::string_view key, bool defaultValue);

  // Reads the file again (tests, or a changed assets folder); SetOverride wins over the file.
  static void Reload();
  static void SetOverrideForTesting(std::string_view key, std::string_view jsonValue);
};
