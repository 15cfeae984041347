#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/task.h"
#include "framework/asset.h"
#include "framework/hash128.h"
#include "framework/object_pool.h"
#include "framework/priority_queue.h"

namespace Nivra {

// Loads bundles from the streaming-assets folder or from the bundle cache, and downloads bundles
// into the cache through a priority queue. One instance per run, on its own scene object "Loader"
// (it is called every frame to start queued downloads).
//
// Every onFinish is called exactly once, with (true, handle) or (false, null), on the main thread;
// the handle is one reference of the receiver, given back with Unload. A name is registered at most
// once: loading a registered name hands out the same handle again.
//
// The cache: persistent data folder + "/AssetBundleCache/<bundle name>/<hash>", one file per
// version, the bundle name being the last path segment of its address. Downloaded bytes are read
// with the same checks as shipped bundles before they are cached or registered.
class Asset::Loader : public engine::Component {
 public:
  using OnFinish = std::function<void(bool success, std::shared_ptr<Asset> asset)>;

  class AssetRequest : public IPooledObject {
   public:
    int priority = 0;  // smaller starts first
    int timeout = 0;   // seconds
    std::string url;
    Hash128 hash;
    OnFinish onFinish;
    void WillDestroy(ObjectPool* pool) override {}
  };
  using RequestPtr = std::shared_ptr<AssetRequest>;

  struct AssetRequestComparer {
    static int Compare(const RequestPtr& lhs, const RequestPtr& rhs) { return lhs->priority - rhs->priority; }
  };

  // How a download reaches the network: fetch url with a time-out and report once, on the main
  // thread, the reply body or the failure. The default goes through the engine's web client.
  struct FetchResult {
    bool ok = false;
    std::string bytes;
    std::string error;
  };
  using Fetcher =
      std::function<void(const std::string& url, int timeoutSeconds, std::function<void(FetchResult)> done)>;
  // null restores the web client.
  static void SetFetcher(Fetcher fetcher);

  // At most this many downloads in flight before new ones wait; at most kStartsPerFrame start in
  // one frame (so up to five run at once).
  static constexpr std::size_t kMaxRunningBeforeStart = 2;
  static constexpr int kStartsPerFrame = 3;
  // A download larger than this is refused as it arrives: our largest bundle is a few megabytes,
  // and a hostile or broken server must not fill the memory.
  static constexpr std::size_t kMaxDownloadBytes = 64u << 20;

  Loader();
  static Loader* Instance();

  std::shared_ptr<Asset> FindInLoadedAssets(const std::string& name);
  std::shared_ptr<Asset> NewAsset(const std::string& name, AssetLocation location, std::shared_ptr<AssetBundle> bundle);
  RequestPtr NewRequest(const std::string& url, Hash128 hash, int timeout, int priority, OnFinish onFinish);
  // Gives one reference back; the last one unregisters the handle and unloads its bundle.
  void Unload(const std::shared_ptr<Asset>& ast, bool unloadAllLoadedObjects);
  bool CanLoadFromCache(const std::string& url, Hash128 hash) const;

  // Synchronous: the registered handle, or the streaming-assets bundle loaded and registered.
  std::shared_ptr<Asset> LoadStreamingAssets(const std::string& name, bool openEditorMode = false);
  // The streaming-assets bundle, read on a later frame.
  void LoadStreamingAssetsAsync(const std::string& name, OnFinish onFinish);
  // The cached version of url, else a download of it that is then cached (other versions removed).
  void Load(const std::string& name, const std::string& url, Hash128 hash, int timeout, OnFinish onFinish);
  void LoadFromCacheOrStreamingAssets(const std::string& name, const std::string& url, Hash128 hash, OnFinish onFinish);
  // Only the cached version: (false, null) at once when it is not cached.
  void LoadFromCache(const std::string& name, const std::string& url, Hash128 hash, OnFinish onFinish);

  // Queues a download; the handle is registered under the bundle's name and hash.
  void Download(const std::string& url, Hash128 hash, OnFinish onFinish, int timeout = 30, int priority = 0);
  void DoDownload(const RequestPtr& req);
  void Dump() const;

  std::size_t PendingCount() const { return pending.Size(); }
  std::size_t DownloadingCount() const { return downloading.size(); }
  std::size_t LoadedCount() const { return loadedAssets.size(); }

  static std::filesystem::path CacheFolder();
  // The last path segment of the address (query and fragment cut off); "" when it is not a plain
  // file name (letters, digits, '.', '_', '-'; not "." or "..").
  static std::string BundleNameOfUrl(const std::string& url);
  // The key under which a download is registered: "<bundle name>#<hash>".
  static std::string DownloadKey(const std::string& url, Hash128 hash);

  void Update() override;

 private:
  engine::Task LoadStreamingAssetsTask(std::string name, OnFinish onFinish);
  engine::Task LoadTask(std::string name, std::string url, Hash128 hash, int timeout, OnFinish onFinish);
  std::shared_ptr<Asset> RegisterOrReuse(const std::string& name, AssetLocation location,
                                         std::shared_ptr<AssetBundle> bundle);
  static std::filesystem::path CachePath(const std::string& url, Hash128 hash);

  PriorityQueue<RequestPtr> pending;
  std::vector<RequestPtr> downloading;
  std::map<std::string, std::shared_ptr<Asset>> loadedAssets;
};

}  // namespace Nivra
