// qm-bundles <bundles.json> <streaming assets> <served folder>
//
// bundles.json: {"version": "1", "bundles": {"<bundle>": ["<background resource>", ...]}}. Each
// bundle holds the pictures "Backgrounds/<resource>.png" of the streaming assets as entries named
// after the resource, and is written to "<served>/<version>/android/<bundle>"; the manifest
// "<assets>/Resources/ota/android/manifest" lists every bundle with its content hash.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/asset_bundle_file.h"
#include "engine/storage.h"
#include "framework/content_hash.h"

namespace fs = std::filesystem;

namespace {

int Fail(const std::string& why) {
  std::cerr << "qm-bundles: " << why << "\n";
  return 1;
}

// Names that pass become single path parts, so separators, "." and ".." are refused. "1.0-beta"
// passes and "a/b" does not.
bool PlainName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) return Fail("usage: qm-bundles <bundles.json> <streaming assets> <served folder>");
  const fs::path listPath = argv[1], assets = argv[2], served = argv[3];
  auto listText = engine::ReadFile(listPath, engine::ANY_FILE_SIZE);
  if (!listText) return Fail(listPath.string() + ": cannot read");
  // With exceptions off, bad JSON comes back as a discarded value, which the next check tests
  // first. The ordered type keeps the file's order, so the manifest lists bundles as the list
  // does.
  auto list = nlohmann::ordered_json::parse(*listText, nullptr, false);
  if (list.is_discarded() || !list.is_object() || !list.contains("version") || !list["version"].is_string() ||
      !list.contains("bundles") || !list["bundles"].is_object()) {
    return Fail(listPath.string() + ": expected {\"version\": text, \"bundles\": {name: [resources]}}");
  }
  const std::string version = list["version"].get<std::string>();
  if (!PlainName(version)) return Fail(listPath.string() + ": the version must be a plain name");

  // "assets" starts as an empty object, so a list with no bundles still writes the field.
  nlohmann::ordered_json manifest = {{"__version", version}, {"assets", nlohmann::ordered_json::object()}};
  const fs::path outFolder = served / version / "android";
  std::error_code ec;
  fs::create_directories(outFolder, ec);
  // Each bundle is built and written before the next one is looked at. A failure at the third
  // leaves the first two on disk, but returns before the manifest is touched.
  for (const auto& [name, resources] : list["bundles"].items()) {
    if (!PlainName(name) || !resources.is_array()) return Fail(listPath.string() + ": bad bundle " + name);
    Nivra::AssetBundle bundle(name);
    for (const auto& resource : resources) {
      if (!resource.is_string()) return Fail(listPath.string() + ": bundle " + name + " lists a non-text resource");
      const std::string res = resource.get<std::string>();
      // The pictures must already have been built into the assets folder; one that cannot be read
      // ends the run.
      auto png = engine::ReadFile(assets / "Backgrounds" / (res + ".png"), engine::ANY_FILE_SIZE);
      if (!png) return Fail(listPath.string() + ": no built picture for " + res);
      bundle.Add(res, Nivra::AssetBundle::EntryKind::Bytes, std::vector<std::uint8_t>(png->begin(), png->end()));
    }
    BinaryUtils::Bytes bytes;
    std::string error;
    if (!AssetBundleFile::Write(bundle, bytes, &error)) return Fail(name + ": " + error);
    // The same view goes to the file and to the hash, so the manifest's hash covers exactly the
    // bytes handed over for writing. It points into `bytes`, which must stay unchanged until both
    // are done.
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!engine::AtomicWriteFile(outFolder / name, view, engine::FileAccess::Shared, &error)) {
      return Fail((outFolder / name).string() + ": " + error);
    }
    manifest["assets"][name] = Nivra::ContentHash(view).ToString();
  }
  // The manifest comes last, once every bundle it names has been written, so it does not announce
  // a bundle that failed.
  const fs::path manifestPath = assets / "Resources" / "ota" / "android" / "manifest";
  fs::create_directories(manifestPath.parent_path(), ec);
  std::string error;
  // Indented by one space, which puts each bundle on its own line.
  if (!engine::AtomicWriteFile(manifestPath, manifest.dump(1), engine::FileAccess::Shared, &error)) {
    return Fail(manifestPath.string() + ": " + error);
  }
  return 0;
}
