// Loads the installed config tables of every A/B group through TableManager, as the game does, and
// fails (exit 1) with the loader's message when a table does not load. With --manifest, also writes
// the content manifest start-up holds the content to: every table's text hash and row count, and
// the hash of each streaming-assets file named after --file.
//
//   qm_table_check <streaming assets folder> [group ...]
//   qm_table_check <streaming assets folder> --manifest <out> [--file <name> ...]

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "data/content_manifest.h"
#include "data/stack_map_builder.h"
#include "data/tables/table_manager.h"
#include "engine/log.h"
#include "engine/storage.h"

namespace {

constexpr int kGroups = 4;

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <streaming assets folder> [group ...]\n", argv[0]);
    return 2;
  }
  engine::Log::SetConsoleEnabled(false);  // the failure is printed below, once
  engine::Storage::SetStreamingAssetsPath(argv[1]);

  std::vector<int> groups;
  std::string manifestPath;
  std::vector<std::string> files;
  for (int i = 2; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--manifest" || arg == "--file") && i + 1 < argc) {
      (arg == "--manifest" ? manifestPath : files.emplace_back()) = argv[++i];
    } else {
      groups.push_back(std::atoi(argv[i]));
    }
  }
  if (groups.empty()) {
    for (int g = 0; g < kGroups; ++g) groups.push_back(g);
  }

  int failures = 0;
  std::size_t tablesLoaded = 0;
  ContentManifest manifest;
  for (int group : groups) {
    TableManager tables;
    const TableManager::LoadFunc load = TableManager::ResourceLoadFunc(group);
    tables.SetContentCheck([&](const std::string& table, std::string_view text, std::size_t rows) {
      manifest.AddTable(group, table, text, rows);
      return std::string();
    });
    TableLoadResult result = tables.LoadTables(load);
    if (!result.ok) {
      std::fprintf(stderr, "qm_table_check: %s: %s\n", TableManager::ResourcePath(group, result.table).c_str(),
                   result.Describe().c_str());
      ++failures;
      continue;
    }
    tablesLoaded += tables.Tables().size();
    MapData map = StackMapBuilder::GenerateStackMapData(tables);
    std::printf("qm_table_check: group %d: %zu tables, %zu chapters, levels %d to %d\n", group, tables.Tables().size(),
                map.chapterDatas.size(), map.GetLevelBegin(), map.GetLevelEnd());
  }
  if (failures > 0) return 1;
  std::printf("qm_table_check: %zu tables loaded\n", tablesLoaded);
  if (!manifestPath.empty()) {
    for (const std::string& name : files) {
      const auto bytes = engine::ReadFile(engine::Storage::StreamingAssetsPath() / name, engine::ANY_FILE_SIZE);
      if (!bytes) {
        std::fprintf(stderr, "qm_table_check: no built %s for the content manifest\n", name.c_str());
        return 1;
      }
      manifest.AddFile(name, *bytes);
    }
    std::string error;
    if (!engine::AtomicWriteFile(manifestPath, manifest.ToText(), engine::FileAccess::Shared, &error)) {
      std::fprintf(stderr, "qm_table_check: %s: %s\n", manifestPath.c_str(), error.c_str());
      return 1;
    }
  }
  return 0;
}
