/*
 * Reads the values that name a deployment from DeploySettings, each with a built-in fallback, and
 * serves them through accessors. The first accessor call, or Load(), fills one cached struct, and
 * later calls answer from it without going back to the settings. Accessors that return a string
 * reference point into that struct, so the reference holds until ReloadForTesting() empties the
 * cache. The colour lookups are separate and use only the compiled-in tables.
 */
#include "data/project_config.h"

#include <optional>
#include <string>

#include "core/deploy_settings.h"
#include "engine/log.h"

namespace {

// The deployment's values; the defaults here are the shipped ones and must match
// content/deploy_settings.json.
struct DeployValues {
  std::string packageIdIos;
  std::string appsFlyerDevKey;
  int gameId = 0;
  int cloudId = 0;
  std::string clientId;
  int clientCode = 0;
  // Ends without "/", so a path joined to it must start with one, as GET_FRIENDS_LIST_PATH does.
  std::string loginServerUrl;
  std::string adboxServerUrl;
  // Ends with "/", unlike the two above, so endpoint paths are joined to it without a leading one.
  std::string baseServerUrl;
  std::string privacyUrl;
  std::string termServiceUrl;
  std::string privacyVlUrl;
  std::string termServiceVlUrl;
  std::string contactUsAddress;
  std::string shareUrlAndroid;
  std::string shareUrlIos;
};

// An empty optional means nothing has been read yet, which a struct of blank defaults could not
// tell apart from real settings.
std::optional<DeployValues>& Cache() {
  static std::optional<DeployValues> values;
  return values;
}

// An origin is written without a trailing "/" so that joining paths never doubles it.
std::string Origin(std::string value) {
  while (!value.empty() && value.back() == '/') value.pop_back();
  // Both "host/" and "host//" come out as "host"; an empty value, or one of only slashes, comes
  // out empty.
  return value;
}

// The check and the fill are not synchronised, so the first read has to finish before other
// threads call in.
const DeployValues& Values() {
  auto& cache = Cache();
  if (!cache) {
    DeployValues v;
    v.packageIdIos = DeploySettings::GetString("packageIdIos", "com.plumex.puzzle.quillmoor.ios");
    v.appsFlyerDevKey = DeploySettings::GetString("appsFlyerDevKey", "QmAfDevKey7hR2pLx9sT4w");
    v.gameId = DeploySettings::GetInt("gameId", 10012);
    v.cloudId = DeploySettings::GetInt("cloudId", 10012);
    v.clientId = DeploySettings::GetString("clientId", "android_11_kvguest_googleplay_10012_quillmoor");
    v.clientCode = DeploySettings::GetInt("clientCode", 1);
    v.loginServerUrl = Origin(DeploySettings::GetString("loginServerOrigin", "http://127.0.0.1:8787"));
    v.adboxServerUrl = Origin(DeploySettings::GetString("adboxServerOrigin", "http://127.0.0.1:8787"));
    // With the project "quillmoor" the prefix ends in "/api/quillmoor/", so Url("cash_out") ends
    // in "/api/quillmoor/cash_out".
    v.baseServerUrl = Origin(DeploySettings::GetString("gameServerOrigin", "http://127.0.0.1:8787")) + "/api/" +
                      ProjectConfig::API_PROJECT + "/";
    v.privacyUrl = DeploySettings::GetString("privacyUrl", "https://quillmoor.plumex.example/privacy.html");
    v.termServiceUrl = DeploySettings::GetString("termServiceUrl", "https://quillmoor.plumex.example/terms.html");
    v.privacyVlUrl = DeploySettings::GetString("privacyVlUrl", "https://quillmoor.plumex.example/privacy_vl.html");
    v.termServiceVlUrl =
        DeploySettings::GetString("termServiceVlUrl", "https://quillmoor.plumex.example/terms_vl.html");
    v.contactUsAddress = DeploySettings::GetString("contactUsAddress", "support@plumex.example");
    v.shareUrlAndroid = DeploySettings::GetString(
        "shareUrlAndroid", "https://play.google.com/store/apps/details?id=com.plumex.puzzle.quillmoor");
    v.shareUrlIos = DeploySettings::GetString("shareUrlIos", "https://apps.apple.com/app/id0000000000");
    // Stored only after the last field is set, so a filled cache is a complete one.
    cache = std::move(v);
  }
  return *cache;
}

// One line per kind of colour for the first index outside the table: a damaged background row would
// otherwise log on every cell.
engine::Color SafeEntry(const std::array<engine::Color, 3>& table, int index, bool& logged, const char* name) {
  // The size is cast to int to keep the comparison signed: -1 fails the first test, 3 fails the
  // second, and 0 to 2 pass.
  if (index >= 0 && index < static_cast<int>(table.size())) return table[static_cast<std::size_t>(index)];
  if (!logged) {
    logged = true;
    engine::Log::Warning("ProjectConfig",
                         std::string(name) + " has no entry " + std::to_string(index) + "; colour 0 is used");
  }
  return table[0];
}

}  // namespace

const std::string& ProjectConfig::PACKAGE_ID_IOS() { return Values().packageIdIos; }
const std::string& ProjectConfig::AppsFlyerDevKey() { return Values().appsFlyerDevKey; }
int ProjectConfig::GAME_ID() { return Values().gameId; }
int ProjectConfig::CLOUD_ID() { return Values().cloudId; }
const std::string& ProjectConfig::CLIENT_ID() { return Values().clientId; }
int ProjectConfig::CLIENT_CODE() { return Values().clientCode; }
const std::string& ProjectConfig::LOGIN_SERVER_URL() { return Values().loginServerUrl; }
const std::string& ProjectConfig::ADBOX_SERVER_URL() { return Values().adboxServerUrl; }
const std::string& ProjectConfig::BASE_SERVER_URL() { return Values().baseServerUrl; }
std::string ProjectConfig::Url(const std::string& path) { return BASE_SERVER_URL() + path; }

const std::string& ProjectConfig::PRIVACY_URL() { return Values().privacyUrl; }
const std::string& ProjectConfig::TERM_SERVICE_URL() { return Values().termServiceUrl; }
const std::string& ProjectConfig::PRIVACY_VL_URL() { return Values().privacyVlUrl; }
const std::string& ProjectConfig::TERM_SERVICE_VL_URL() { return Values().termServiceVlUrl; }
const std::string& ProjectConfig::CONTACT_US_ADDRESS() { return Values().contactUsAddress; }
const std::string& ProjectConfig::SHARE_URL_ANDROID() { return Values().shareUrlAndroid; }
const std::string& ProjectConfig::SHARE_URL_IOS() { return Values().shareUrlIos; }

void ProjectConfig::Load() { Values(); }

// References taken from the accessors earlier dangle after this, so a test must fetch them again.
void ProjectConfig::ReloadForTesting() { Cache().reset(); }

engine::Color ProjectConfig::SquareColor(int squareColorIndex) {
  // Each table has its own flag, so a bad index in one does not silence the warning for the other.
  // ReloadForTesting() does not clear it.
  static bool logged = false;
  return SafeEntry(SQUARE_COLORS, squareColorIndex, logged, "SQUARE_COLORS");
}

engine::Color ProjectConfig::HintColor(int squareColorIndex) {
  static bool logged = false;
  return SafeEntry(HINT_COLORS, squareColorIndex, logged, "HINT_COLORS");
}
