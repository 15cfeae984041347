#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Nivra {

// One asset read out of a bundle: a named run of bytes, read as text or as raw bytes. It shares
// the bundle's bytes; unloading the bundle together with its loaded objects empties it.
class TextAsset {
 public:
  TextAsset(std::string name, std::shared_ptr<const std::vector<std::uint8_t>> data)
      : name_(std::move(name)), data_(std::move(data)) {}

  const std::string& name() const { return name_; }
  // The bytes as UTF-8 text (the bundle checked text entries when it was opened).
  std::string text() const;
  std::span<const std::uint8_t> bytes() const;
  bool IsUnloaded() const { return data_ == nullptr; }
  void UnloadData() { data_.reset(); }

 private:
  std::string name_;
  std::shared_ptr<const std::vector<std::uint8_t>> data_;
};

// A loaded bundle: its own name and named entries in file order. What the bytes of a bundle file
// look like is the business of the installed format (SetFormat): the framework only opens files
// through it, so every bundle, shipped or downloaded, passes the same checks.
class AssetBundle {
 public:
  enum class EntryKind : std::int32_t { Text = 0, Bytes = 1 };
  struct Entry {
    std::string name;
    EntryKind kind = EntryKind::Bytes;
    std::shared_ptr<const std::vector<std::uint8_t>> data;
  };

  explicit AssetBundle(std::string bundleName) : name_(std::move(bundleName)) {}

  const std::string& Name() const { return name_; }
  // Replaces an entry of the same name.
  void Add(std::string entryName, EntryKind kind, std::vector<std::uint8_t> data);
  const std::vector<Entry>& Entries() const { return entries_; }
  const Entry* Find(std::string_view entryName) const;
  std::vector<std::string> GetAllAssetNames() const;

  // The entry as an asset, or null when there is none (or the bundle was unloaded).
  std::shared_ptr<TextAsset> LoadAsset(std::string_view entryName);
  // Drops the entries; with unloadAllLoadedObjects every asset loaded from it is emptied too.
  void Unload(bool unloadAllLoadedObjects);
  bool IsUnloaded() const { return unloaded_; }

  // ---- the file format ------------------------------------------------------------------------
  // Reads a bundle file's bytes: the bundle, or null with the reason in *error.
  using Decoder = std::function<std::shared_ptr<AssetBundle>(std::span<const std::uint8_t> bytes, std::string* error)>;
  static void SetFormat(Decoder decoder);
  static bool HasFormat();
  static std::shared_ptr<AssetBundle> Decode(std::span<const std::uint8_t> bytes, std::string* error);
  static std::shared_ptr<AssetBundle> LoadFromFile(const std::filesystem::path& path, std::string* error);

 private:
  std::string name_;
  std::vector<Entry> entries_;
  std::vector<std::weak_ptr<TextAsset>> loaded_;
  bool unloaded_ = false;
};

}  // namespace Nivra
