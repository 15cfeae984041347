/*
 * Turns an asset bundle into the container's bytes and back. Write checks all entries before it
 * encodes the first byte, while Read checks each field as it walks forward through the input with
 * one running index. Both use the same name, duplicate and UTF-8 checks, and both stop at the
 * first fault with a reason for the caller. Install passes Read to AssetBundle as its format.
 */
#include "core/asset_bundle_file.h"

#include <set>

#include "engine/ui/utf8.h"

namespace {

// Returns false so that a check can report and leave in one statement; Read follows it with a
// comma and nullptr to give a null bundle instead. The reason is dropped when the caller passed no
// string.
bool Fail(std::string* error, std::string reason) {
  if (error) *error = std::move(reason);
  return false;
}

bool IsUtf8(std::span<const uint8_t> bytes) {
  return engine::IsValidUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace

bool AssetBundleFile::IsValidEntryName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameBytes) return false;
  std::size_t start = 0;
  // The bound includes the end of the name so that a trailing slash is caught: for "a/" the second
  // round starts at 2, equal to the size, and finds an empty part. For "a" the start also becomes
  // 2, past the size of 1, and the loop ends.
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    // Only whole parts are compared, so "a..b" passes while "a/../b" does not.
    if (part.empty() || part == "." || part == "..") return false;
    for (char c : part) {
      const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                      c == '-' || c == '.';
      if (!ok) return false;
    }
    start = end + 1;
  }
  return true;
}

bool AssetBundleFile::Write(const Nivra::AssetBundle& bundle, BinaryUtils::Bytes& out, std::string* error) {
  const auto& entries = bundle.Entries();
  if (entries.size() > static_cast<std::size_t>(kMaxEntries)) return Fail(error, "too many entries");
  // Views are enough here because the names stay in the bundle throughout; Read keeps strings, as
  // its names last for one round of the loop.
  std::set<std::string_view> seen;
  for (const auto& e : entries) {
    if (!IsValidEntryName(e.name)) return Fail(error, "bad entry name \"" + e.name + "\"");
    if (!seen.insert(e.name).second) return Fail(error, "entry \"" + e.name + "\" twice");
    if (e.kind == Nivra::AssetBundle::EntryKind::Text && !IsUtf8(*e.data))
      return Fail(error, "text entry \"" + e.name + "\" is not UTF-8");
    // The length is stored as a signed 32-bit int, and a larger one would not survive the cast
    // below.
    if (e.data->size() > 0x7FFFFFFFu) return Fail(error, "entry \"" + e.name + "\" too large");
  }
  BinaryUtils::Bytes buffer;
  int index = 0;
  BinaryUtils::WriteString(buffer, index, kMagic);
  BinaryUtils::WriteInt(buffer, index, kVersion);
  BinaryUtils::WriteString(buffer, index, bundle.Name());
  BinaryUtils::WriteInt(buffer, index, static_cast<int32_t>(entries.size()));
  // An entry named "a" with 3 bytes of data takes 16 bytes: 4 + 1 for the name, 4 for the kind, 4
  // for the length and 3 for the data.
  for (const auto& e : entries) {
    BinaryUtils::WriteString(buffer, index, e.name);
    BinaryUtils::WriteInt(buffer, index, static_cast<int32_t>(e.kind));
    BinaryUtils::WriteInt(buffer, index, static_cast<int32_t>(e.data->size()));
    BinaryUtils::WriteBytes(buffer, index, *e.data);
  }
  // Cuts the buffer to what was written, since Read refuses bytes after the last entry.
  buffer.resize(static_cast<std::size_t>(index));
  // The only place that touches the output, so a failed Write leaves the caller's bytes as they
  // were.
  out = std::move(buffer);
  return true;
}

std::shared_ptr<Nivra::AssetBundle> AssetBundleFile::Read(BinaryUtils::View bytes, std::string* error) {
  int index = 0;
  auto magic = BinaryUtils::ReadString(bytes, index);
  if (!magic || *magic != kMagic) return Fail(error, "not a bundle file"), nullptr;
  auto version = BinaryUtils::ReadInt(bytes, index);
  if (!version || *version != kVersion) return Fail(error, "unknown bundle format version"), nullptr;
  auto bundleName = BinaryUtils::ReadString(bytes, index);
  if (!bundleName || bundleName->size() > kMaxNameBytes) return Fail(error, "bad bundle name"), nullptr;
  auto count = BinaryUtils::ReadInt(bytes, index);
  // Each entry takes at least a name count, a kind and a byte count.
  if (!count || *count < 0 || *count > kMaxEntries || !BinaryUtils::CountFits(bytes, index, *count, 12))
    return Fail(error, "bad entry count"), nullptr;
  auto bundle = std::make_shared<Nivra::AssetBundle>(*bundleName);
  std::set<std::string> seen;
  for (int32_t i = 0; i < *count; ++i) {
    const std::string where = "entry " + std::to_string(i) + ": ";
    auto name = BinaryUtils::ReadString(bytes, index);
    if (!name || !IsValidEntryName(*name)) return Fail(error, where + "bad name"), nullptr;
    if (!seen.insert(*name).second) return Fail(error, where + "\"" + *name + "\" twice"), nullptr;
    auto kind = BinaryUtils::ReadInt(bytes, index);
    // Checked as a plain int before the cast to EntryKind further down, so no other value reaches
    // the bundle.
    if (!kind || (*kind != 0 && *kind != 1)) return Fail(error, where + "bad kind"), nullptr;
    auto size = BinaryUtils::ReadInt(bytes, index);
    // Must come before the subspan, whose range has to lie inside the input. A length of 0 is
    // allowed and gives an empty entry.
    if (!size || *size < 0 || !BinaryUtils::CountFits(bytes, index, *size, 1))
      return Fail(error, where + "length runs past the end"), nullptr;
    // Still a view of the input; the bytes are copied only when the entry is added, after the
    // UTF-8 check.
    auto data = bytes.subspan(static_cast<std::size_t>(index), static_cast<std::size_t>(*size));
    const auto entryKind = static_cast<Nivra::AssetBundle::EntryKind>(*kind);
    if (entryKind == Nivra::AssetBundle::EntryKind::Text && !IsUtf8(data))
      return Fail(error, where + "text is not UTF-8"), nullptr;
    bundle->Add(*name, entryKind, std::vector<uint8_t>(data.begin(), data.end()));
    // Taking the subspan does not move the index, so it is stepped over the data here to reach the
    // next name.
    index += *size;
  }
  if (static_cast<std::size_t>(index) != bytes.size()) return Fail(error, "bytes after the last entry"), nullptr;
  return bundle;
}

void AssetBundleFile::Install() {
  Nivra::AssetBundle::SetFormat([](std::span<const uint8_t> bytes, std::string* error) { return Read(bytes, error); });
}
