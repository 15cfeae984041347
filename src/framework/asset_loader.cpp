/*
 * Turns bundle names and addresses into reference-counted handles kept in one map, loadedAssets. A
 * load looks in that map first and adds a reference on a hit; on a miss a bundle is read from a
 * file or fetched, decoded and registered. Asynchronous loads run as coroutines and look in the
 * map again when they finish, because another load may have registered the name meanwhile. Queued
 * downloads move from pending to downloading in Update, run through Load under a key of their own,
 * and leave downloading in the completion callback.
 */
#include "framework/asset_loader.h"

#include <system_error>
#include <utility>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/storage.h"
#include "engine/web/web_client.h"
#include "engine/web/web_request.h"

namespace Nivra {

namespace {

constexpr const char* kTag = "QorAsset";

Asset::Loader::Fetcher& CustomFetcher() {
  static Asset::Loader::Fetcher fetcher;
  return fetcher;
}

void WebFetch(const std::string& url, int timeoutSeconds, std::function<void(Asset::Loader::FetchResult)> done) {
  auto request = std::make_shared<engine::WebRequest>();
  request->url = url;
  request->method = engine::WebMethod::GET;
  request->timeoutSeconds = timeoutSeconds;
  request->maxBytes = Asset::Loader::kMaxDownloadBytes;
  engine::WebClient::Get().Send(request, [done = std::move(done)](engine::WebRequest& r) {
    Asset::Loader::FetchResult result;
    result.ok = r.result() == engine::WebResult::Success;
    if (result.ok) {
      result.bytes = r.bytes();
    } else {
      // A failure carries some text in either case, since LoadTask puts it in its log line.
      result.error = r.error().empty() ? "download failed" : r.error();
    }
    done(std::move(result));
  });
}

// The fetcher is chosen at each call, so SetFetcher affects later downloads and leaves those
// already started alone.
void Fetch(const std::string& url, int timeoutSeconds, std::function<void(Asset::Loader::FetchResult)> done) {
  if (CustomFetcher()) {
    CustomFetcher()(url, timeoutSeconds, std::move(done));
  } else {
    WebFetch(url, timeoutSeconds, std::move(done));
  }
}

engine::Ref<Asset::Loader>& InstanceRef() {
  static engine::Ref<Asset::Loader> instance;
  return instance;
}

// A streaming-assets name stays inside the folder.
bool IsSafeRelativeName(const std::string& name) {
  // Parts are compared whole: "a/../b" is refused, while "a..b" passes. The leading separators and
  // the colon rule out rooted paths and drive prefixes, which would replace the folder when joined
  // to it.
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  for (const auto& part : std::filesystem::path(name)) {
    if (part == "..") return false;
  }
  return name.find(':') == std::string::npos;
}

// A view, not a copy: the string must outlive the span.
std::span<const std::uint8_t> AsBytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

void Asset::Loader::SetFetcher(Fetcher fetcher) { CustomFetcher() = std::move(fetcher); }

Asset::Loader::Loader() : pending(&AssetRequestComparer::Compare) {}

Asset::Loader* Asset::Loader::Instance() {
  // The reference is asked on every call, so a new object is created whenever it yields null, not
  // just the first time.
  if (!InstanceRef().Get()) {
    engine::GameObject* object = engine::GameObject::Create("Loader");
    InstanceRef() = object->AddComponent<Loader>();
  }
  return InstanceRef().Get();
}

// Not a plain query: a hit adds a reference, so the caller must pass the handle on or give it back
// with Unload.
std::shared_ptr<Asset> Asset::Loader::FindInLoadedAssets(const std::string& name) {
  auto it = loadedAssets.find(name);
  if (it == loadedAssets.end()) return nullptr;
  ++it->second->refCount;
  return it->second;
}

// Sets every field, because the pool may supply a recycled handle. The count of 1 is the caller's
// own reference. An existing entry of that name would be overwritten, so callers look the name up
// first.
std::shared_ptr<Asset> Asset::Loader::NewAsset(const std::string& name, AssetLocation location,
                                               std::shared_ptr<AssetBundle> bundle) {
  auto ast = SharedObjectPool::Instance().Get<Asset>();
  ast->name = name;
  ast->location = location;
  ast->bundle = std::move(bundle);
  ast->refCount = 1;
  loadedAssets[name] = ast;
  return ast;
}

// Takes a non-null bundle. On a reuse the first handle keeps its own bundle and location, and the
// location passed here is ignored.
std::shared_ptr<Asset> Asset::Loader::RegisterOrReuse(const std::string& name, AssetLocation location,
                                                      std::shared_ptr<AssetBundle> bundle) {
  // Two loads of one name may overlap; the one that finishes second takes the first one's handle.
  if (auto existing = FindInLoadedAssets(name)) {
    // No one has received an asset from this second copy yet, so it can be emptied completely.
    bundle->Unload(true);
    return existing;
  }
  return NewAsset(name, location, std::move(bundle));
}

// Fills every field, since a recycled request still holds the hash and timeout of its previous
// use.
Asset::Loader::RequestPtr Asset::Loader::NewRequest(const std::string& url, Hash128 hash, int timeout, int priority,
                                                    OnFinish onFinish) {
  auto req = SharedObjectPool::Instance().Get<AssetRequest>();
  req->url = url;
  req->hash = hash;
  req->timeout = timeout;
  req->priority = priority;
  req->onFinish = std::move(onFinish);
  return req;
}

void Asset::Loader::Unload(const std::shared_ptr<Asset>& ast, bool unloadAllLoadedObjects) {
  if (!ast) return;
  if (ast->refCount <= 0) {
    engine::Log::Warning(kTag, "bundle handle released more often than it was handed out");
    return;
  }
  // This count is separate from the shared_ptr's own: other pointers to the handle do not keep the
  // bundle loaded once it reaches 0.
  if (--ast->refCount > 0) return;
  auto it = loadedAssets.find(ast->name);
  // Must come before the handle's Unload, which clears the name used for the lookup. The
  // comparison keeps a different handle registered under the same name in place.
  if (it != loadedAssets.end() && it->second == ast) loadedAssets.erase(it);
  ast->Unload(unloadAllLoadedObjects);
}

std::filesystem::path Asset::Loader::CacheFolder() {
  return engine::Storage::PersistentDataPath() / "AssetBundleCache";
}

// The query goes first, because a slash inside it would otherwise be taken for the last separator:
// "a/ui.ab?p=x/y" becomes "a/ui.ab", then "ui.ab". Names over 128 characters also give "", which
// keeps the bundle out of the cache.
std::string Asset::Loader::BundleNameOfUrl(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  std::string name = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
  if (name.empty() || name == "." || name == ".." || name.size() > 128) return "";
  for (char c : name) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!ok) return "";
  }
  return name;
}

// With an unusable bundle name the whole address takes its place, so two such addresses do not
// share a key. Addresses that differ only in folder or query do share one for the same hash:
// "a/ui.ab" and "b/ui.ab?v=2" both start with "ui.ab#".
std::string Asset::Loader::DownloadKey(const std::string& url, Hash128 hash) {
  std::string bundleName = BundleNameOfUrl(url);
  return (bundleName.empty() ? url : bundleName) + "#" + hash.ToString();
}

// An empty path means the version cannot be cached, either for want of a usable name or of a valid
// hash.
std::filesystem::path Asset::Loader::CachePath(const std::string& url, Hash128 hash) {
  const std::string bundleName = BundleNameOfUrl(url);
  if (bundleName.empty() || !hash.IsValid()) return {};
  return CacheFolder() / bundleName / hash.ToString();
}

// Tests only that the file exists; its content is checked when it is loaded. With the error_code
// overload a file system error counts as not cached instead of throwing.
bool Asset::Loader::CanLoadFromCache(const std::string& url, Hash128 hash) const {
  const std::filesystem::path path = CachePath(url, hash);
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

std::shared_ptr<Asset> Asset::Loader::LoadStreamingAssets(const std::string& name, bool openEditorMode) {
  if (auto existing = FindInLoadedAssets(name)) return existing;
  if (!IsSafeRelativeName(name)) {
    engine::Log::Error(kTag, "bundle name leaves the streaming assets: " + name);
    return nullptr;
  }
  std::string error;
  auto bundle = AssetBundle::LoadFromFile(engine::Storage::StreamingAssetsPath() / name, &error);
  if (!bundle) {
    engine::Log::Error(kTag, "cannot load bundle " + name + ": " + error);
    return nullptr;
  }
  return NewAsset(name, AssetLocation::STREAMING_ASSETS, std::move(bundle));
}

// For a registered name onFinish runs before this call returns; otherwise it runs from the
// coroutine.
void Asset::Loader::LoadStreamingAssetsAsync(const std::string& name, OnFinish onFinish) {
  if (auto existing = FindInLoadedAssets(name)) {
    if (onFinish) onFinish(true, existing);
    return;
  }
  StartCoroutine(LoadStreamingAssetsTask(name, std::move(onFinish)));
}

// The name is taken by value because the coroutine outlives the caller's reference.
engine::Task Asset::Loader::LoadStreamingAssetsTask(std::string name, OnFinish onFinish) {
  // The platform's asynchronous load completes on a later frame.
  co_await engine::NextFrame();
  std::shared_ptr<AssetBundle> bundle;
  std::string error = "bundle name leaves the streaming assets";
  if (IsSafeRelativeName(name)) {
    bundle = AssetBundle::LoadFromFile(engine::Storage::StreamingAssetsPath() / name, &error);
  }
  if (!bundle) {
    engine::Log::Error(kTag, "cannot load bundle " + name + ": " + error);
    if (onFinish) onFinish(false, nullptr);
    co_return;
  }
  // Another load may have registered the name during the wait, so a plain NewAsset could replace a
  // handle still in use.
  auto ast = RegisterOrReuse(name, AssetLocation::STREAMING_ASSETS, std::move(bundle));
  if (onFinish) onFinish(true, ast);
}

// A registered name wins whatever the url and hash say: asking for a newer version under the same
// name returns the loaded one until its last reference is given back.
void Asset::Loader::Load(const std::string& name, const std::string& url, Hash128 hash, int timeout,
                         OnFinish onFinish) {
  if (auto existing = FindInLoadedAssets(name)) {
    if (onFinish) onFinish(true, existing);
    return;
  }
  StartCoroutine(LoadTask(name, url, hash, timeout, std::move(onFinish)));
}

engine::Task Asset::Loader::LoadTask(std::string name, std::string url, Hash128 hash, int timeout, OnFinish onFinish) {
  auto fail = [&](const std::string& why) {
    engine::Log::Error(kTag, "cannot load bundle " + url + ": " + why);
    if (onFinish) onFinish(false, nullptr);
  };
  const std::filesystem::path cachePath = CachePath(url, hash);
  std::shared_ptr<AssetBundle> bundle;
  std::string error;
  if (!cachePath.empty() && CanLoadFromCache(url, hash)) {
    co_await engine::NextFrame();
    bundle = AssetBundle::LoadFromFile(cachePath, &error);
    if (!bundle) {
      // A damaged cached version would fail every later start too.
      std::error_code ec;
      std::filesystem::remove(cachePath, ec);
      // This call ends here without downloading. Once the file is gone, a later Load of the same
      // version takes the download branch.
      fail("cached version unreadable (" + error + "), removed");
      co_return;
    }
  } else {
    // Shared with the callback, so the result has somewhere to go even if this coroutine no longer
    // exists when the reply arrives.
    auto state = std::make_shared<FetchResult>();
    auto done = std::make_shared<bool>(false);
    Fetch(url, timeout, [state, done](FetchResult result) {
      *state = std::move(result);
      *done = true;
    });
    // A plain pointer in the awaited condition: g++ 12 destroys a co_await's temporaries twice.
    const bool* finished = done.get();
    co_await engine::WaitUntil([finished] { return *finished; });
    if (!state->ok) {
      fail(state->error);
      co_return;
    }
    bundle = AssetBundle::Decode(AsBytes(state->bytes), &error);
    if (!bundle) {
      fail("downloaded bytes are no bundle: " + error);
      co_return;
    }
    // Named before the download: the data folder may have moved under the game since.
    if (const std::filesystem::path cacheAt = engine::Storage::Follow(cachePath).value_or(std::filesystem::path());
        !cacheAt.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(cacheAt.parent_path(), ec);
      std::string writeError;
      // Older versions are removed only after the new file is written, so a failed write leaves
      // them in place. It costs only the caching: the decoded bundle is still registered below.
      if (engine::AtomicWriteFile(cacheAt, state->bytes, engine::FileAccess::OwnerOnly, &writeError)) {
        for (const auto& entry : std::filesystem::directory_iterator(cacheAt.parent_path(), ec)) {
          if (entry.path().filename() != cacheAt.filename()) std::filesystem::remove(entry.path(), ec);
        }
      } else {
        engine::Log::Warning(kTag, "cannot cache bundle " + url + ": " + writeError);
      }
    }
  }
  auto ast = RegisterOrReuse(name, AssetLocation::CACHE, std::move(bundle));
  if (onFinish) onFinish(true, ast);
}

void Asset::Loader::LoadFromCacheOrStreamingAssets(const std::string& name, const std::string& url, Hash128 hash,
                                                   OnFinish onFinish) {
  if (!CanLoadFromCache(url, hash)) {
    engine::Log::Info("QorAsset load from streaming assets " + name);
    LoadStreamingAssetsAsync(name, std::move(onFinish));
    return;
  }
  engine::Log::Info("QorAsset load from cache " + url + " " + hash.ToString());
  engine::Ref<Loader> self(this);
  // The time-out of 1 second matters only if the file has disappeared since the check above and
  // Load turns to a download.
  Load(name, url, hash, 1, [self, name, onFinish = std::move(onFinish)](bool ok, std::shared_ptr<Asset> ast) {
    if (ok) {
      if (onFinish) onFinish(true, std::move(ast));
      return;
    }
    engine::Log::Info("QorAsset load back to streaming assets " + name);
    // The loader is held through a Ref because the callback may run on a later frame, after the
    // component is gone.
    if (Loader* loader = self.Get()) loader->LoadStreamingAssetsAsync(name, onFinish);
  });
}

void Asset::Loader::LoadFromCache(const std::string& name, const std::string& url, Hash128 hash, OnFinish onFinish) {
  // Checked before the cache, so a bundle already registered under this name succeeds even without
  // a cached file.
  if (auto existing = FindInLoadedAssets(name)) {
    if (onFinish) onFinish(true, existing);
    return;
  }
  if (!CanLoadFromCache(url, hash)) {
    if (onFinish) onFinish(false, nullptr);
    return;
  }
  Load(name, url, hash, 1, std::move(onFinish));
}

// Equal requests are not merged here. Each runs on its own, and those that succeed while the
// handle is held receive it with one reference each.
void Asset::Loader::Download(const std::string& url, Hash128 hash, OnFinish onFinish, int timeout, int priority) {
  pending.Push(NewRequest(url, hash, timeout, priority, std::move(onFinish)));
}

void Asset::Loader::DoDownload(const RequestPtr& req) {
  // Keyed by bundle and version: under one shared name, a second download finishing while the
  // first handle is still held would be handed the first bundle.
  engine::Ref<Loader> self(this);
  Load(DownloadKey(req->url, req->hash), req->url, req->hash, req->timeout,
       [self, req](bool ok, std::shared_ptr<Asset> ast) {
         if (Loader* loader = self.Get()) std::erase(loader->downloading, req);
         // The callback is moved out before the request returns to the pool and runs last, so it
         // may queue another download that reuses this very request.
         OnFinish onFinish = std::move(req->onFinish);
         req->priority = 0;
         req->url.clear();
         req->onFinish = nullptr;
         SharedObjectPool::Instance().Return(req);
         if (onFinish) onFinish(ok, std::move(ast));
       });
}

void Asset::Loader::Update() {
  if (downloading.size() > kMaxRunningBeforeStart || pending.IsEmpty()) return;
  for (int i = 0; i < kStartsPerFrame && !pending.IsEmpty(); ++i) {
    RequestPtr req = pending.Pop();
    // Recorded before the start, because Load calls back at once when the key is already
    // registered. Added afterwards, the request would never be erased and would hold a running
    // slot for good.
    downloading.push_back(req);
    DoDownload(req);
  }
}

void Asset::Loader::Dump() const {
  std::string out = "Pending " + std::to_string(pending.Size()) + "\n";
  // The cast is there to reach ForEach from a const method; the visitor only reads the requests.
  const_cast<PriorityQueue<RequestPtr>&>(pending).ForEach(
      [&out](const RequestPtr& r) { out += "  [" + std::to_string(r->priority) + "] " + r->url + "\n"; });
  out += "Downing " + std::to_string(downloading.size()) + "\n";
  for (const auto& r : downloading) out += "  [" + std::to_string(r->priority) + "] " + r->url + "\n";
  out += "Loaded " + std::to_string(loadedAssets.size()) + "\n";
  for (const auto& [name, ast] : loadedAssets) out += "  " + name + " ref:" + std::to_string(ast->refCount) + "\n";
  engine::Log::Info(kTag, out);
}

}  // namespace Nivra
