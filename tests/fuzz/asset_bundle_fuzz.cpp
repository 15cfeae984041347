// The asset bundle container, which also arrives by download: a bundle that reads writes back to
// bytes that read to the same bundle (the same bytes, but for a name of malformed UTF-8, which
// reads as U+FFFD), and each of its entries loads as an asset.
#include "core/asset_bundle_file.h"
#include "framework/asset_bundle.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qmfuzz::Quiet();
  std::string error;
  auto bundle = AssetBundleFile::Read(qmfuzz::Bytes(data, size), &error);
  if (!bundle) return 0;
  BinaryUtils::Bytes out;
  if (!AssetBundleFile::Write(*bundle, out, &error)) qmfuzz::Fail("a bundle that read does not write: " + error);
  auto again = AssetBundleFile::Read(out, &error);
  BinaryUtils::Bytes outAgain;
  if (!again || !AssetBundleFile::Write(*again, outAgain, &error) || outAgain != out) qmfuzz::Fail("bundle round trip");
  for (const auto& name : bundle->GetAllAssetNames()) {
    if (!bundle->LoadAsset(name)) qmfuzz::Fail("a listed entry does not load: " + name);
  }
  return 0;
}
