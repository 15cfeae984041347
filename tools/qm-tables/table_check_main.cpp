// Loads the installed config tables of every A/B group through TableManager, as the game does, and
// fails (exit 1) with the loader's message when a table does not load.
//
//   qm_table_check <streaming assets folder> [group ...]

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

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
  for (int i = 2; i < argc; ++i) groups.push_back(std::atoi(argv[i]));
  if (groups.empty()) {
    for (int g = 0; g < kGroups; ++g) groups.push_back(g);
  }

  int failures = 0;
  std::size_t tablesLoaded = 0;
  for (int group : groups) {
    TableManager tables;
    TableLoadResult result = tables.LoadTables(TableManager::ResourceLoadFunc(group));
    if (!result.ok) {
      std::fprintf(stderr, "qm_table_check: %s: %s\n", TableManager::ResourcePath(group, result.table).c_str(),
                   result.Describe().c_str());
      ++failures;
      continue;
    }
    tablesLoaded += tables.Tables().size();
    MapData map = StackMapBuilder::GenerateStackMapData(tables);
    std::printf("qm_table_check: group %d: %zu tables, %zu chapters, levels %d to %d\n", group,
                tables.Tables().size(), map.chapterDatas.size(), map.GetLevelBegin(), map.GetLevelEnd());
  }
  if (failures > 0) return 1;
  std::printf("qm_table_check: %zu tables loaded\n", tablesLoaded);
  return 0;
}
