#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/binary_utils.h"
#include "framework/asset_bundle.h"

// Our bundle container, in the level files' binary encoding (BinaryUtils: little-endian ints,
// byte-counted UTF-8 texts):
//
//   text  "QMBUNDLE"            magic
//   int   1                     format version
//   text  bundle name
//   int   entry count
//   count times: text entry name, int kind (0 text, 1 raw bytes), int byte count, the bytes
//
// Nothing may follow the last entry. Bundles also arrive by download, so reading trusts nothing:
// every count and length is checked against the bytes that are there before anything is copied,
// names must be plain relative asset paths and unique, text entries must be UTF-8.
class AssetBundleFile {
 public:
  static constexpr std::string_view kMagic = "QMBUNDLE";
  static constexpr int32_t kVersion = 1;
  static constexpr int32_t kMaxEntries = 4096;
  static constexpr std::size_t kMaxNameBytes = 255;

  // The file's bytes; false (reason in *error) for a bundle that breaks the rules above.
  static bool Write(const Nivra::AssetBundle& bundle, BinaryUtils::Bytes& out, std::string* error = nullptr);
  // The bundle, or null with the reason in *error.
  static std::shared_ptr<Nivra::AssetBundle> Read(BinaryUtils::View bytes, std::string* error = nullptr);

  // Letters, digits, '_', '-', '.', and '/' between parts; no empty, "." or ".." part.
  static bool IsValidEntryName(std::string_view name);

  // Makes this the format every bundle is opened with (idempotent).
  static void Install();
};
