/*
 * Checks the bundle file format from both sides. Sample goes through the real writer and must come
 * back unchanged, while Raw puts bytes together by hand so that a file can hold values the writer
 * refuses. Reading is all or nothing: a malformed or shortened file gives a null bundle, not a
 * partial one.
 */
#include "core/asset_bundle_file.h"

#include <gtest/gtest.h>

namespace {

using Nivra::AssetBundle;

// The second entry holds 0xFF and 0x80, which are not valid UTF-8, so it has to be stored as
// Bytes. Both kinds then pass through the round trip.
BinaryUtils::Bytes Sample() {
  AssetBundle bundle("puzzle.bundle");
  const std::string words = "CAT\nDOG\n";
  bundle.Add("wordlist", AssetBundle::EntryKind::Text, {words.begin(), words.end()});
  bundle.Add("levels/main", AssetBundle::EntryKind::Bytes, {0x00, 0xFF, 0x80, 0x37});
  BinaryUtils::Bytes out;
  EXPECT_TRUE(AssetBundleFile::Write(bundle, out));
  return out;
}

// A hand-made file: header, then the entries given as (name, kind, declared size, bytes).
struct RawEntry {
  std::string name;
  int32_t kind;
  int32_t size;
  std::string bytes;
};
// The declared size is written apart from the bytes, and the count apart from the list, so that
// either can lie about what follows.
BinaryUtils::Bytes Raw(std::string magic, int32_t version, int32_t count, const std::vector<RawEntry>& entries,
                       std::string trailer = "") {
  BinaryUtils::Bytes b;
  int i = 0;
  BinaryUtils::WriteString(b, i, magic);
  BinaryUtils::WriteInt(b, i, version);
  BinaryUtils::WriteString(b, i, "x.bundle");
  BinaryUtils::WriteInt(b, i, count);
  for (const auto& e : entries) {
    BinaryUtils::WriteString(b, i, e.name);
    BinaryUtils::WriteInt(b, i, e.kind);
    BinaryUtils::WriteInt(b, i, e.size);
    BinaryUtils::WriteBytes(b, i, BinaryUtils::String2Bytes(e.bytes));
  }
  BinaryUtils::WriteBytes(b, i, BinaryUtils::String2Bytes(trailer));
  // The write buffer grows ahead of the position. Without this cut its spare bytes would count as
  // trailing data, and cases would be refused for the wrong reason.
  b.resize(static_cast<size_t>(i));
  return b;
}

TEST(AssetBundleFile, WritesAndReadsEntriesInOrder) {
  auto bundle = AssetBundleFile::Read(Sample());
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->Name(), "puzzle.bundle");
  EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"wordlist", "levels/main"}));
  EXPECT_EQ(bundle->LoadAsset("wordlist")->text(), "CAT\nDOG\n");
  auto raw = bundle->LoadAsset("levels/main")->bytes();
  EXPECT_EQ(std::vector<uint8_t>(raw.begin(), raw.end()), (std::vector<uint8_t>{0x00, 0xFF, 0x80, 0x37}));
  EXPECT_EQ(bundle->LoadAsset("missing"), nullptr);
}

TEST(AssetBundleFile, RefusesEveryMalformedFile) {
  const RawEntry ok{"a", 0, 2, "hi"};
  struct Case {
    const char* what;
    BinaryUtils::Bytes bytes;
  };
  // Kind 0 is text and kind 1 raw bytes. In the UTF-8 case, 0xC3 opens a two-byte character but
  // "(" cannot continue it; the same two bytes are accepted as kind 1 below.
  const Case cases[] = {
      {"magic", Raw("QMBUNDLX", 1, 1, {ok})},
      {"version", Raw("QMBUNDLE", 2, 1, {ok})},
      {"negative count", Raw("QMBUNDLE", 1, -1, {})},
      {"count beyond the bytes", Raw("QMBUNDLE", 1, 1000000, {ok})},
      {"too many entries", Raw("QMBUNDLE", 1, AssetBundleFile::kMaxEntries + 1, {})},
      {"parent part", Raw("QMBUNDLE", 1, 1, {{"../a", 0, 2, "hi"}})},
      {"absolute", Raw("QMBUNDLE", 1, 1, {{"/etc/a", 0, 2, "hi"}})},
      {"empty name", Raw("QMBUNDLE", 1, 1, {{"", 0, 2, "hi"}})},
      {"backslash", Raw("QMBUNDLE", 1, 1, {{"a\\b", 0, 2, "hi"}})},
      {"twice", Raw("QMBUNDLE", 1, 2, {ok, ok})},
      {"kind", Raw("QMBUNDLE", 1, 1, {{"a", 7, 2, "hi"}})},
      {"negative length", Raw("QMBUNDLE", 1, 1, {{"a", 1, -2, "hi"}})},
      {"length past the end", Raw("QMBUNDLE", 1, 1, {{"a", 1, 50, "hi"}})},
      {"text not UTF-8", Raw("QMBUNDLE", 1, 1, {{"a", 0, 2, "\xC3("}})},
      {"trailing bytes", Raw("QMBUNDLE", 1, 1, {ok}, "xyz")},
  };
  for (const Case& c : cases) {
    // Declared inside the loop, so a message left by one case cannot satisfy the check of the
    // next.
    std::string error;
    EXPECT_EQ(AssetBundleFile::Read(c.bytes, &error), nullptr) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // Raw bytes need not be UTF-8.
  EXPECT_NE(AssetBundleFile::Read(Raw("QMBUNDLE", 1, 1, {{"a", 1, 2, "\xC3("}})), nullptr);
}

TEST(AssetBundleFile, EveryTruncationIsRefused) {
  const auto full = Sample();
  // Stops one short of the full size, because the whole file is valid. Length 0, the empty file,
  // is included.
  for (size_t n = 0; n < full.size(); ++n) {
    BinaryUtils::View cut(full.data(), n);
    EXPECT_EQ(AssetBundleFile::Read(cut), nullptr) << n;
  }
}

// One bundle has a name that climbs to a parent folder, the other a text entry with 0xFF, a byte
// that never occurs in UTF-8.
TEST(AssetBundleFile, WriteRefusesWhatReadWouldRefuse) {
  AssetBundle bad("b");
  bad.Add("../up", AssetBundle::EntryKind::Bytes, {1});
  BinaryUtils::Bytes out;
  std::string error;
  EXPECT_FALSE(AssetBundleFile::Write(bad, out, &error));
  AssetBundle text("b");
  text.Add("t", AssetBundle::EntryKind::Text, {0xFF});
  EXPECT_FALSE(AssetBundleFile::Write(text, out, &error));
}

}  // namespace
