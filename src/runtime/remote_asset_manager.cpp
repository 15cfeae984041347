/*
 * Reads the built-in manifest, builds each bundle's URL from its version, and fetches the bundles
 * whose cached file is absent or fails its hash. Init leads through InitTask to CheckBundles,
 * which queues the downloads; CheckBundles, IsBundleDownloaded and LoadAsset all go through
 * VerifyCached, which may delete a file. The shared state is the current manifest and the table of
 * files already checked. Until a manifest is set, queries answer false or empty and LoadAsset
 * reports failure.
 */
#include "runtime/remote_asset_manager.h"

#include <system_error>

#include "core/deploy_settings.h"
#include "core/game_logger.h"
#include "engine/resources.h"
#include "engine/storage.h"
#include "framework/asset.h"
#include "framework/asset_loader.h"
#include "framework/content_hash.h"

namespace {

using Nivra::Asset;
using Nivra::Hash128;

constexpr bool kLog = RemoteAssetManager::PrintLog;
constexpr const char* kTag = RemoteAssetManager::TAG;

// The manifest names bundles; only plain file names become addresses and cache folders.
bool IsPlainName(const std::string& name) { return !name.empty() && Asset::Loader::BundleNameOfUrl(name) == name; }

// The hash is part of the path, so two versions of one bundle sit side by side under the bundle's
// folder. This must match where the loader stores its downloads, or VerifyCached would find no
// file there.
std::filesystem::path CacheFileOf(const std::string& url, Hash128 hash) {
  return Asset::Loader::CacheFolder() / Asset::Loader::BundleNameOfUrl(url) / hash.ToString();
}

}  // namespace

// ---- Manifest -------------------------------------------------------------------------------------

bool Manifest::ParseFrom(const std::string& text) {
  // Dropped before parsing, so a failed parse leaves no root rather than the previous manifest's.
  root.reset();
  // The last argument turns exceptions off: malformed text comes back as a discarded value, tested
  // on the next line.
  auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) return false;
  root = std::move(parsed);
  return true;
}

std::optional<std::string> Manifest::Version() const {
  if (!root) return std::nullopt;
  auto it = root->find("__version");
  if (it == root->end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

const nlohmann::ordered_json* Manifest::AssetMap() const {
  if (!root) return nullptr;
  auto it = root->find("assets");
  // The pointer leads into root, so it is valid only while this Manifest lives and is not parsed
  // again.
  return it != root->end() && it->is_object() ? &*it : nullptr;
}

bool Manifest::ContainsBundle(const std::string& bundleName) const {
  const auto* assets = AssetMap();
  return assets && assets->contains(bundleName);
}

std::optional<Hash128> Manifest::HashOf(const std::string& bundleName) const {
  const auto* assets = AssetMap();
  if (!assets) return std::nullopt;
  auto it = assets->find(bundleName);
  if (it == assets->end() || !it->is_string()) return std::nullopt;
  return Hash128::Parse(it->get<std::string>());
}

// ---- OTAConfig ------------------------------------------------------------------------------------

std::string OTAConfig::OTAServer() {
  return DeploySettings::GetString("otaServerOrigin", "https://cdn.quillmoor.plumex.example") + OTA_PATH;
}

std::string OTAConfig::BundleURL(const std::string& version, const std::string& bundleName) {
  // With version "7" and bundle "bg" the path after the server's origin is
  // "/nivra/quill_moor/assets/7/android/bg".
  return OTAServer() + "/" + version + "/" + OTAPlatform + "/" + bundleName;
}

// ---- RemoteAssetManager ---------------------------------------------------------------------------

void RemoteAssetManager::Init(OnInit onCompleted) {
  // A retried loading runs this again: once the manifest is read its downloads are under way, and a
  // second reading would queue each of them again.
  if (manifest) {
    if (onCompleted) onCompleted(true);
    return;
  }
  // The manifest is set only after a successful parse, so an Init that failed can be called again
  // and reads the file anew.
  StartCoroutine(InitTask(std::move(onCompleted)));
}

// True tells the caller that the manifest was read, not that the bundles are present: their
// downloads may still be running.
engine::Task RemoteAssetManager::InitTask(OnInit onCompleted) {
  auto request = engine::Resources::LoadTextAsync(MANIFEST_PATH);
  co_await engine::WaitFor(request);
  bool ok = false;
  if (request->result) {
    auto parsed = std::make_shared<Manifest>();
    if (parsed->ParseFrom(*request->result)) {
      // Set before CheckBundles, which takes the asset map and version from this member.
      manifest = std::move(parsed);
      CheckBundles();
      ok = true;
    } else {
      GameLogger::LogError(kLog, kTag, "manifest {0} is not a JSON object", MANIFEST_PATH);
    }
  }
  if (onCompleted) onCompleted(ok);
}

// Hands the parsed manifest to the callback only; the current one stays until SetCurrentManifest
// is called.
void RemoteAssetManager::LoadLocalManifest(const std::string& fileName, OnManifest onCompleted) {
  StartCoroutine(ReadManifest(fileName, std::move(onCompleted)));
}

// The name is taken by value because the coroutine outlives the call, and a reference could dangle
// after the wait.
engine::Task RemoteAssetManager::ReadManifest(std::string fileName, OnManifest onCompleted) {
  auto request = engine::Resources::LoadTextAsync(fileName);
  co_await engine::WaitFor(request);
  auto parsed = std::make_shared<Manifest>();
  const bool ok = request->result && parsed->ParseFrom(*request->result);
  if (onCompleted) onCompleted(ok, ok ? parsed : nullptr);
}

void RemoteAssetManager::CheckBundles() {
  const auto* assets = manifest ? manifest->AssetMap() : nullptr;
  if (!assets) return;
  const std::string version = manifest->Version().value_or("");
  // A download can finish after the manager is gone, so the callback holds this reference and
  // tests it instead of capturing a bare pointer.
  engine::Ref<RemoteAssetManager> self(this);
  for (const auto& [name, value] : assets->items()) {
    std::optional<Hash128> hash = manifest->HashOf(name);
    // One bad entry is skipped and logged; the rest of the manifest is still processed.
    if (!hash || !hash->IsValid() || !IsPlainName(name)) {
      GameLogger::LogError(kLog, kTag, "manifest entry {0} is unusable", name);
      continue;
    }
    const std::string url = OTAConfig::BundleURL(version, name);
    if (VerifyCached(url, *hash)) {
      GameLogger::Log(kLog, kTag, "asset already exist: {0}", url);
      continue;
    }
    GameLogger::Log(kLog, kTag, "download asset: {0}", url);
    const Hash128 expected = *hash;
    Asset::Loader::Instance()->Download(
        url, expected,
        [self, url, expected](bool ok, std::shared_ptr<Asset> ast) {
          if (!ok) {
            GameLogger::Log(kLog, kTag, "download failed.");
            return;
          }
          const std::string handleName = ast ? ast->Name() : "";
          // The download is wanted only for the cache file, so the handle is given back at once;
          // its name is read first for the log.
          if (ast) Asset::Loader::Instance()->Unload(ast, true);
          RemoteAssetManager* manager = self.Get();
          // On a mismatch VerifyCached has already deleted the file and logged the error, so the
          // success line is left out.
          if (manager && !manager->VerifyCached(url, expected)) return;
          GameLogger::Log(kLog, kTag, "assets {0} download success.", handleName);
        },
        30, 0);
  }
}

bool RemoteAssetManager::VerifyCached(const std::string& url, Hash128 hash) {
  Asset::Loader* loader = Asset::Loader::Instance();
  if (!loader->CanLoadFromCache(url, hash)) return false;
  const std::filesystem::path path = CacheFileOf(url, hash);
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  const auto time = std::filesystem::last_write_time(path, ec);
  if (ec) return false;
  // Hashing a whole file is costly, so it is repeated only when size or time changed. A file that
  // passed at 5000 bytes is accepted unread while both stay the same; with a later time stamp it
  // is read and hashed again.
  if (auto it = verified.find(path); it != verified.end() && it->second == std::make_pair(size, time)) return true;
  auto bytes = engine::ReadFile(path, Asset::Loader::kMaxDownloadBytes);
  if (bytes && Nivra::ContentHash(*bytes) == hash) {
    verified[path] = {size, time};
    return true;
  }
  // A mismatch and a failed read both end here: the remembered check goes with the file, so
  // neither outlives the other.
  verified.erase(path);
  std::filesystem::remove(path, ec);
  GameLogger::LogError(kLog, kTag, "bundle {0} does not match its manifest hash {1}: discarded", url, hash.ToString());
  return false;
}

// More than a query: the first call for a file reads and hashes it in full, and a file that fails
// is removed.
bool RemoteAssetManager::IsBundleDownloaded(const std::string& bundleName) {
  if (!manifest || !IsPlainName(bundleName)) return false;
  std::optional<Hash128> hash = manifest->HashOf(bundleName);
  if (!hash) return false;
  return VerifyCached(OTAConfig::BundleURL(manifest->Version().value_or(""), bundleName), *hash);
}

void RemoteAssetManager::LoadAsset(const std::string& bundleName, OnAsset onCompleted) {
  // An unlisted or non-plain name fails here, and the callback then runs before LoadAsset returns.
  std::optional<Hash128> hash = manifest && IsPlainName(bundleName) ? manifest->HashOf(bundleName) : std::nullopt;
  if (!hash) {
    if (onCompleted) onCompleted(false, nullptr);
    return;
  }
  const std::string url = OTAConfig::BundleURL(manifest->Version().value_or(""), bundleName);
  // A cached file that fails its check is gone after this, so the loader cannot read it.
  VerifyCached(url, *hash);
  Asset::Loader::Instance()->LoadFromCacheOrStreamingAssets(bundleName, url, *hash, std::move(onCompleted));
}

// The two lists run in parallel, states[i] belonging to assets[i], in manifest order. Both are
// emptied first, so without a manifest the caller gets no stale entries.
void RemoteAssetManager::GetAssetsState(std::vector<std::string>& assets, std::vector<bool>& states) {
  assets.clear();
  states.clear();
  const auto* map = manifest ? manifest->AssetMap() : nullptr;
  if (!map) return;
  for (const auto& [name, value] : map->items()) {
    assets.push_back(name);
    states.push_back(IsBundleDownloaded(name));
  }
}

void RemoteAssetManager::ClearAllCacheAssets() {
  const auto* map = manifest ? manifest->AssetMap() : nullptr;
  if (!map) return;
  for (const auto& [name, value] : map->items()) {
    if (!IsPlainName(name)) continue;
    std::error_code ec;
    // Removes the bundle's whole folder, hence every cached hash of it, not just the manifest's.
    // The name check above matters because the name is joined to a path that is deleted
    // recursively.
    std::filesystem::remove_all(Asset::Loader::CacheFolder() / name, ec);
    GameLogger::Log(kLog, kTag, "clean cache asset: {0}", name);
  }
  verified.clear();
}
