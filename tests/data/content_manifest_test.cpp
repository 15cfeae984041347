/*
 * Holds loaded tables and asset files to a manifest recorded at build time. A manifest is filled
 * with AddTable and AddFile, turned to text and parsed back, and the checks then return an empty
 * string for a match or a description of the problem. The second test runs the shipped manifest
 * against the shipped tables. Both tests redirect the process-wide assets path and put the earlier
 * one back at the end.
 */
#include "data/content_manifest.h"

#include <gtest/gtest.h>

#include "data/tables/table_manager.h"
#include "engine/storage.h"
#include "support/temp_dir.h"

namespace {

const std::string kCashTable = "1\t3\t1.20\t120\n2\t5\t1.00\t100\n3\t8\t0.80\t80\n";

// What a damaged install looks like to the manifest: each differs from the build in one way.
TEST(ContentManifest, HoldsTablesAndFilesToWhatWasBuilt) {
  qmtest::TempDir assets;
  const auto previous = engine::Storage::StreamingAssetsPath();
  engine::Storage::SetStreamingAssetsPath(assets.Path());
  ASSERT_TRUE(engine::AtomicWriteFile(assets.Path() / "puzzle.bundle", "level bytes"));

  ContentManifest built;
  built.AddTable(0, "hb_reward", kCashTable, 3);
  built.AddFile("puzzle.bundle", "level bytes");
  std::string error;
  const auto manifest = ContentManifest::Parse(built.ToText(), &error);
  ASSERT_TRUE(manifest) << error;

  std::string flipped = kCashTable;
  // The flip keeps the length and the three rows, so the row count cannot reveal it; the content
  // has to be compared.
  flipped[5] ^= 0x01;  // 1.20 -> 1.30
  struct Case {
    const char* name;
    int group;
    std::string table, text;
    std::size_t rows;
    const char* problem;
  };
  // Twenty characters keep the 13 of the first row and 7 of the second, hence 2 rows. The row
  // count is reported ahead of the text, which differs as well.
  const Case cases[] = {
      {"as built", 0, "hb_reward", kCashTable, 3, ""},
      {"truncated", 0, "hb_reward", kCashTable.substr(0, 20), 2, "2 rows where the build made 3"},
      {"one bit flipped", 0, "hb_reward", flipped, 3, "the text differs from the one built"},
      {"another group's", 1, "hb_reward", kCashTable, 3, "not in the built content manifest"},
      {"a table the build never made", 0, "string", "", 0, "not in the built content manifest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(manifest->CheckTable(c.group, c.table, c.text, c.rows), c.problem);
  }

  EXPECT_EQ(manifest->CheckStreamingFile("puzzle.bundle"), "");
  // The new content has the same length as the old, so a size check alone would miss it.
  ASSERT_TRUE(engine::AtomicWriteFile(assets.Path() / "puzzle.bundle", "level bytez"));
  EXPECT_EQ(manifest->CheckStreamingFile("puzzle.bundle"), "its bytes differ from the ones built");
  std::filesystem::remove(assets.Path() / "puzzle.bundle");
  EXPECT_EQ(manifest->CheckStreamingFile("puzzle.bundle"), "missing");

  // In turn: no JSON at all, an array at the top, a table entry with only a hash, and a file entry
  // that is a number.
  for (const char* bad : {"", "[]", R"({"tables":{"0":{"x":{"hash":"h"}}}})", R"({"files":{"a":1}})"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ContentManifest::Parse(bad, &error));
    EXPECT_NE(error.find("content manifest"), std::string::npos);
  }
  EXPECT_FALSE(ContentManifest::Load(&error));  // none in these assets
  EXPECT_NE(error.find("missing"), std::string::npos);
  engine::Storage::SetStreamingAssetsPath(previous);
}

// The shipped build's manifest matches the shipped tables of every group.
TEST(ContentManifest, TheBuiltManifestMatchesTheBuiltTables) {
  const auto previous = engine::Storage::StreamingAssetsPath();
  engine::Storage::SetStreamingAssetsPath(QM_ASSETS_DIR);
  std::string error;
  const auto manifest = ContentManifest::Load(&error);
  ASSERT_TRUE(manifest) << error;
  for (int group = 0; group < 4; ++group) {
    SCOPED_TRACE(group);
    // A fresh manager per group keeps one group's tables out of the next. The check must be set
    // before LoadTables, and its captures, group and manifest, outlive the manager that calls it.
    TableManager tables;
    tables.SetContentCheck([&](const std::string& table, std::string_view text, std::size_t rows) {
      return manifest->CheckTable(group, table, text, rows);
    });
    const TableLoadResult result = tables.LoadTables(TableManager::ResourceLoadFunc(group));
    EXPECT_TRUE(result.ok) << result.Describe();
  }
  EXPECT_EQ(manifest->CheckStreamingFile("puzzle.bundle"), "");
  engine::Storage::SetStreamingAssetsPath(previous);
}

}  // namespace
