/*
 * Checks the deployment values: their defaults, the way endpoints are joined to an origin, and the
 * build mode. ProjectConfig takes its values from DeploySettings once and keeps them, so a test
 * that changes the assets folder or an override has to reload before reading. ScopedAssetsFolder
 * does this on entry and again on exit, which keeps one test's values from reaching the next.
 */
#include "data/project_config.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/deploy_settings.h"
#include "engine/storage.h"
#include "support/temp_dir.h"

namespace {

// Points the assets folder somewhere for one test and puts the build's folder back afterwards.
class ScopedAssetsFolder {
 public:
  // The order matters: the path first, then DeploySettings, then ProjectConfig, because each step
  // reads what the one before it set. The destructor follows the same order with the saved path.
  explicit ScopedAssetsFolder(const std::filesystem::path& path) : saved_(engine::Storage::StreamingAssetsPath()) {
    engine::Storage::SetStreamingAssetsPath(path);
    DeploySettings::Reload();
    ProjectConfig::ReloadForTesting();
  }
  ~ScopedAssetsFolder() {
    engine::Storage::SetStreamingAssetsPath(saved_);
    DeploySettings::Reload();
    ProjectConfig::ReloadForTesting();
  }

 private:
  std::filesystem::path saved_;
};

// ReadAll fills this by position, thirteen strings and then three integers. Swapping two fields of
// the same type here still compiles and silently mislabels the values, so keep both lists in step.
struct DeployedValues {
  std::string packageIdIos, appsFlyerDevKey, clientId, login, adbox, base, privacy, terms, privacyVl, termsVl, contact,
      shareAndroid, shareIos;
  int gameId, cloudId, clientCode;
  bool operator==(const DeployedValues&) const = default;
};

DeployedValues ReadAll() {
  return {ProjectConfig::PACKAGE_ID_IOS(),     ProjectConfig::AppsFlyerDevKey(),
          ProjectConfig::CLIENT_ID(),          ProjectConfig::LOGIN_SERVER_URL(),
          ProjectConfig::ADBOX_SERVER_URL(),   ProjectConfig::BASE_SERVER_URL(),
          ProjectConfig::PRIVACY_URL(),        ProjectConfig::TERM_SERVICE_URL(),
          ProjectConfig::PRIVACY_VL_URL(),     ProjectConfig::TERM_SERVICE_VL_URL(),
          ProjectConfig::CONTACT_US_ADDRESS(), ProjectConfig::SHARE_URL_ANDROID(),
          ProjectConfig::SHARE_URL_IOS(),      ProjectConfig::GAME_ID(),
          ProjectConfig::CLOUD_ID(),           ProjectConfig::CLIENT_CODE()};
}

}  // namespace

TEST(ProjectConfig, ShippedSettingsFileHoldsTheCodeDefaults) {
  DeployedValues defaults;
  {
    // Declared before the scope guard, so the folder outlives it. With no settings file in it, the
    // values read are the code's own, and they are copied out before the guard reloads.
    qmtest::TempDir empty;
    ScopedAssetsFolder assets(empty.Path());
    defaults = ReadAll();
  }
  ScopedAssetsFolder assets(std::filesystem::path(QM_SOURCE_DIR) / "content");
  EXPECT_EQ(ReadAll(), defaults);
  EXPECT_EQ(defaults.base, "http://127.0.0.1:8787/api/quillmoor/");
  EXPECT_EQ(defaults.appsFlyerDevKey.size(), 22u);
}

TEST(ProjectConfig, EndpointsJoinTheConfiguredOrigin) {
  qmtest::TempDir empty;
  ScopedAssetsFolder assets(empty.Path());
  // Overrides cannot be removed: put the shipped values back whatever happens here.
  struct RestoreOrigins {
    // Being declared after assets, this runs first on the way out, so the reload in the
    // ScopedAssetsFolder destructor already sees the restored origins.
    ~RestoreOrigins() {
      DeploySettings::SetOverrideForTesting("gameServerOrigin", "\"http://127.0.0.1:8787\"");
      DeploySettings::SetOverrideForTesting("loginServerOrigin", "\"http://127.0.0.1:8787\"");
    }
  } restore;
  // The override text carries the quotes of a string value. One origin ends in a slash and the
  // other does not, yet both must join with exactly one.
  DeploySettings::SetOverrideForTesting("gameServerOrigin", "\"https://game.example:9000/\"");
  DeploySettings::SetOverrideForTesting("loginServerOrigin", "\"https://login.example\"");
  // Without this reload ProjectConfig would keep the values read when assets was set up.
  ProjectConfig::ReloadForTesting();

  EXPECT_EQ(ProjectConfig::BASE_SERVER_URL(), "https://game.example:9000/api/quillmoor/");
  EXPECT_EQ(ProjectConfig::GET_SERVER_TIME_URL(), "https://game.example:9000/api/quillmoor/get_current_time");
  EXPECT_EQ(ProjectConfig::GET_HB_CONFIG_URL(), "https://game.example:9000/api/quillmoor/check/config");
  EXPECT_EQ(ProjectConfig::MARK_ORDER(), "https://game.example:9000/api/quillmoor/mark_order");
  EXPECT_EQ(ProjectConfig::GET_FRIENDS_LIST(),
            "https://login.example/open/v6/user/getFbFriendsList?userId={0}&imei=null");

  // Read once: a later change of the settings does not move the run's values.
  DeploySettings::SetOverrideForTesting("gameServerOrigin", "\"https://other.example\"");
  EXPECT_EQ(ProjectConfig::BASE_SERVER_URL(), "https://game.example:9000/api/quillmoor/");
}

// The build's own record of its option, not the compile definition it is meant to become: a
// definition that goes missing or misspelt on the way reads as the other mode.
TEST(ProjectConfig, BuildModeFollowsTheBuild) {
  std::ifstream cache(std::filesystem::path(QM_BINARY_DIR) / "CMakeCache.txt");
  ASSERT_TRUE(cache) << "no CMakeCache.txt in " << QM_BINARY_DIR;
  std::string line;
  std::string configured;
  while (std::getline(cache, line)) {
    // Cache entries read NAME:TYPE=VALUE. The colon in the prefix keeps out longer names that
    // start the same way, and the part after the first equals sign is the value.
    if (line.rfind("QM_BUILD_MODE:", 0) == 0) configured = line.substr(line.find('=') + 1);
  }
  // An entry that is absent or holds another word must stop here, since the comparison below would
  // take it for Release.
  ASSERT_TRUE(configured == "Debug" || configured == "Release") << configured;
  EXPECT_EQ(ProjectConfig::BUILD_MODE, configured == "Debug" ? BuildMode::Debug : BuildMode::Release);
}
