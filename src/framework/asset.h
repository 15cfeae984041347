#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/asset_bundle.h"
#include "framework/object_pool.h"

namespace Nivra {

// A reference-counted handle of one loaded bundle, recycled through the shared object pool. Each
// handle a loader hands out counts as one reference of the receiver, given back with
// Asset::Loader::Unload; the last one unloads the bundle.
class Asset : public IPooledObject, public std::enable_shared_from_this<Asset> {
 public:
  enum class AssetLocation { STREAMING_ASSETS = 0, CACHE = 1 };
  class Loader;

  AssetLocation Location() const { return location; }
  const std::string& Name() const { return name; }
  int RefCount() const { return refCount; }
  const std::shared_ptr<AssetBundle>& Bundle() const { return bundle; }

  // The bundle's asset names; empty without a bundle.
  std::vector<std::string> GetAllAssetNames() const;
  // Exact (case-sensitive) match.
  bool HasAssetName(const std::string& assetName) const;
  // The bundle's asset of that path; null without a bundle or without that asset.
  template <class T>
  std::shared_ptr<T> Load(const std::string& path) {
    static_assert(std::is_same_v<T, TextAsset>, "bundles hold text assets only");
    return bundle ? bundle->LoadAsset(path) : nullptr;
  }

  // Unloads the bundle (and every asset loaded from it when asked), clears the handle and returns
  // it to the shared pool. The loader calls this when the last reference is given back.
  void Unload(bool unloadAllLoadedObjects);
  // Clears the fields without unloading.
  void Reset();

  void WillDestroy(ObjectPool* pool) override {}

 private:
  friend class Loader;

  int refCount = 0;
  std::string name;
  std::shared_ptr<AssetBundle> bundle;
  AssetLocation location = AssetLocation::STREAMING_ASSETS;
};

}  // namespace Nivra
