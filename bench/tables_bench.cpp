// Loading the config tables of one A/B group, as the start-up step does.

#include <benchmark/benchmark.h>

#include <map>
#include <optional>
#include <string>

#include "data/stack_map_builder.h"
#include "data/tables/table_manager.h"
#include "engine/storage.h"

namespace {

constexpr int kGroup = 0;

// All sixteen tables of the group from the installed text resources (disk reads included).
void BM_LoadTablesOfOneGroup(benchmark::State& state) {
  engine::Storage::SetStreamingAssetsPath(QM_ASSETS_DIR);
  TableManager tables;
  auto load = TableManager::ResourceLoadFunc(kGroup);
  for (auto _ : state) {
    TableLoadResult result = tables.LoadTables(load);
    if (!result.ok) state.SkipWithError(result.Describe().c_str());
    benchmark::DoNotOptimize(tables.GetGameConfigByID(1));
  }
}
BENCHMARK(BM_LoadTablesOfOneGroup)->Unit(benchmark::kMicrosecond);

// The same texts held in memory: the parsing alone.
void BM_ParseTablesOfOneGroup(benchmark::State& state) {
  engine::Storage::SetStreamingAssetsPath(QM_ASSETS_DIR);
  TableManager tables;
  std::map<std::string, std::string> texts;
  for (const auto& [name, table] : tables.Tables()) {
    texts[name] = TableManager::ResourceLoadFunc(kGroup)(name).value_or("");
  }
  auto load = [&texts](const std::string& name) -> std::optional<std::string> { return texts.at(name); };
  for (auto _ : state) {
    TableLoadResult result = tables.LoadTables(load);
    if (!result.ok) state.SkipWithError(result.Describe().c_str());
  }
}
BENCHMARK(BM_ParseTablesOfOneGroup)->Unit(benchmark::kMicrosecond);

void BM_GenerateStackMap(benchmark::State& state) {
  engine::Storage::SetStreamingAssetsPath(QM_ASSETS_DIR);
  TableManager tables;
  tables.LoadTables(TableManager::ResourceLoadFunc(kGroup));
  for (auto _ : state) {
    MapData map = StackMapBuilder::GenerateStackMapData(tables);
    benchmark::DoNotOptimize(map.itemDatas.data());
  }
}
BENCHMARK(BM_GenerateStackMap)->Unit(benchmark::kMicrosecond);

}  // namespace
