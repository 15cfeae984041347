#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/singleton.h"
#include "engine/task.h"
#include "framework/hash128.h"

namespace Nivra {
class Asset;
}

// The bundle manifest built into the resources: {"__version": text, "assets": {bundle name: the
// bundle's content hash in hexadecimal}}.
class Manifest {
 public:
  // False (and no root) when the text is not a JSON object.
  bool ParseFrom(const std::string& text);
  bool HasRoot() const { return root.has_value(); }
  std::optional<std::string> Version() const;
  // The "assets" object, or null.
  const nlohmann::ordered_json* AssetMap() const;
  bool ContainsBundle(const std::string& bundleName) const;
  // The bundle's hash; nullopt when it is not listed or its text is no hash.
  std::optional<Nivra::Hash128> HashOf(const std::string& bundleName) const;

 private:
  std::optional<nlohmann::ordered_json> root;
};

// Where bundles are served from: OTAServer + "/" + version + "/" + OTAPlatform + "/" + bundle name.
// The server's origin is the deployment setting "otaServerOrigin".
class OTAConfig {
 public:
  static std::string OTAServer();
  static constexpr const char* OTAPlatform = "android";
  static constexpr const char* OTA_PATH = "/nivra/quill_moor/assets";
  static std::string BundleURL(const std::string& version, const std::string& bundleName);
};

// Knows the published bundles from the built-in manifest "ota/android/manifest", downloads every one
// the bundle cache lacks, and loads downloaded ones for the backgrounds. A bundle counts as
// downloaded only when its cached bytes match the manifest's hash: a download or cache file that
// does not is deleted and logged, so a tampered bundle is never used.
class RemoteAssetManager final : public Singleton<RemoteAssetManager> {
 public:
  static constexpr const char* MANIFEST_PATH = "ota/android/manifest";
  static constexpr const char* TAG = "RemoteAssetManager";
  static constexpr bool PrintLog = true;

  using OnInit = std::function<void(bool ok)>;
  using OnManifest = std::function<void(bool ok, std::shared_ptr<Manifest> manifest)>;
  using OnAsset = std::function<void(bool ok, std::shared_ptr<Nivra::Asset> asset)>;

  void Init(OnInit onCompleted);
  void LoadLocalManifest(const std::string& fileName, OnManifest onCompleted);
  // False for a name the manifest does not list, and without a manifest.
  bool IsBundleDownloaded(const std::string& bundleName);
  // onCompleted receives one reference of the handle: give it back with Asset::Loader::Unload.
  void LoadAsset(const std::string& bundleName, OnAsset onCompleted);
  void GetAssetsState(std::vector<std::string>& assets, std::vector<bool>& states);
  void ClearAllCacheAssets();

  const std::shared_ptr<Manifest>& CurrentManifest() const { return manifest; }
  void SetCurrentManifest(std::shared_ptr<Manifest> m) { manifest = std::move(m); }

 private:
  engine::Task InitTask(OnInit onCompleted);
  engine::Task ReadManifest(std::string fileName, OnManifest onCompleted);
  void CheckBundles();
  // Whether the cached file of that version holds the published bytes; a file that does not is removed.
  bool VerifyCached(const std::string& url, Nivra::Hash128 hash);

  std::shared_ptr<Manifest> manifest;
  // Cache files already checked, with the size and time they had then.
  std::map<std::filesystem::path, std::pair<std::uintmax_t, std::filesystem::file_time_type>> verified;
};
