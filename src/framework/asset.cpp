#include "framework/asset.h"

namespace Nivra {

std::vector<std::string> Asset::GetAllAssetNames() const {
  return bundle ? bundle->GetAllAssetNames() : std::vector<std::string>{};
}

bool Asset::HasAssetName(const std::string& assetName) const { return bundle && bundle->Find(assetName) != nullptr; }

void Asset::Unload(bool unloadAllLoadedObjects) {
  if (bundle) bundle->Unload(unloadAllLoadedObjects);
  Reset();
  // A handle not owned by a shared pointer (never the loader's) has nothing to return.
  if (auto self = weak_from_this().lock()) SharedObjectPool::Instance().Return(std::move(self));
}

void Asset::Reset() {
  refCount = 0;
  location = AssetLocation::STREAMING_ASSETS;
  name.clear();
  bundle.reset();
}

}  // namespace Nivra
