/*
 * Holds the entries of an opened bundle in memory and hands them out as text assets that share the
 * same byte buffers. A file's bytes reach the installed decoder through LoadFromFile and Decode;
 * without a decoder no bundle opens. The list of weak pointers lets Unload reach assets that are
 * still in use.
 */
#include "framework/asset_bundle.h"

#include <algorithm>

#include "engine/storage.h"

namespace Nivra {

namespace {

// Built on first use, so SetFormat also works during another file's static initialisation.
AssetBundle::Decoder& Format() {
  static AssetBundle::Decoder decoder;
  return decoder;
}

}  // namespace

std::string TextAsset::text() const {
  if (!data_) return {};
  return std::string(data_->begin(), data_->end());
}

std::span<const std::uint8_t> TextAsset::bytes() const {
  if (!data_) return {};
  return std::span<const std::uint8_t>(*data_);
}

// A replaced entry keeps its position. Assets loaded earlier keep the old buffer, since only the
// entry's pointer changes.
void AssetBundle::Add(std::string entryName, EntryKind kind, std::vector<std::uint8_t> data) {
  auto shared = std::make_shared<const std::vector<std::uint8_t>>(std::move(data));
  for (Entry& e : entries_) {
    if (e.name == entryName) {
      e.kind = kind;
      e.data = std::move(shared);
      return;
    }
  }
  entries_.push_back(Entry{std::move(entryName), kind, std::move(shared)});
}

const AssetBundle::Entry* AssetBundle::Find(std::string_view entryName) const {
  for (const Entry& e : entries_) {
    if (e.name == entryName) return &e;
  }
  return nullptr;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const Entry& e : entries_) names.push_back(e.name);
  return names;
}

std::shared_ptr<TextAsset> AssetBundle::LoadAsset(std::string_view entryName) {
  const Entry* entry = Find(entryName);
  if (entry == nullptr) return nullptr;
  auto asset = std::make_shared<TextAsset>(entry->name, entry->data);
  // Drops records of assets already freed, so the list does not grow with every load from a
  // long-lived bundle.
  std::erase_if(loaded_, [](const std::weak_ptr<TextAsset>& w) { return w.expired(); });
  loaded_.push_back(asset);
  return asset;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
  entries_.clear();
  unloaded_ = true;
  // Assets share ownership of their buffers, so without the flag they stay readable after the
  // entries are gone.
  if (unloadAllLoadedObjects) {
    for (auto& weak : loaded_) {
      if (auto asset = weak.lock()) asset->UnloadData();
    }
  }
  loaded_.clear();
}

void AssetBundle::SetFormat(Decoder decoder) { Format() = std::move(decoder); }

bool AssetBundle::HasFormat() { return static_cast<bool>(Format()); }

std::shared_ptr<AssetBundle> AssetBundle::Decode(std::span<const std::uint8_t> bytes, std::string* error) {
  if (!Format()) {
    if (error) *error = "no bundle format installed";
    return nullptr;
  }
  // The decoder gets a local string, so it can write a reason even when the caller passed a null
  // error.
  std::string reason;
  auto bundle = Format()(bytes, &reason);
  if (!bundle && error) *error = reason.empty() ? "not a bundle" : reason;
  return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::filesystem::path& path, std::string* error) {
  auto content = engine::ReadFile(path, engine::ANY_FILE_SIZE);
  if (!content) {
    if (error) *error = "cannot read " + path.string();
    return nullptr;
  }
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(content->data()), content->size());
  return Decode(bytes, error);
}

}  // namespace Nivra
