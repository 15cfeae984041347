/*
 * Registers the config tables and loads them all at once, singly by name or spread over frames.
 * Each route goes through LoadInto, which fills a table from its text, checks its required rows
 * and then asks the content check. A full load follows registration order and stops at the first
 * failure LoadInto reports, leaving later tables as they were. TableLoadSlicer keeps the position
 * between slices, and LoadTablesSmooth runs one slice a frame.
 */
#include "data/tables/table_manager.h"

#include <exception>

#include "engine/log.h"
#include "engine/resources.h"
#include "engine/time.h"

namespace {

constexpr std::string_view kTag = "TableManager";

void LogFailure(const TableLoadResult& result) {
  if (!result.ok) engine::Log::Error(kTag, "Table load failed: " + result.Describe());
}

}  // namespace

std::string TableLoadResult::Describe() const {
  if (ok) return "ok";
  std::string where = table;
  if (line > 0) where += " line " + std::to_string(line);
  return where + ": " + message;
}

// The dictionary holds pointers to this object's own members, and the order here is the load
// order.
TableManager::TableManager() {
  Register(_tableAvatar);
  Register(_tableHbReward);
  Register(_tableNickname);
  Register(_tableString);
  Register(_tableBackground);
  Register(_tableLevelBgReward);
  Register(_tableFreeBg);
  Register(_tableStackChapter);
  Register(_tableStackSection);
  Register(_tableIapStore);
  Register(_tableBooster);
  Register(_tableDailyGift);
  Register(_tableLevelConfigGp);
  Register(_tableLevelConfigIos);
  Register(_tableGameConfig);
  Register(_tableFeature);
}

TableManager& TableManager::Instance() {
  static TableManager instance;
  return instance;
}

std::string TableManager::ResourcePath(int groupId, std::string_view tableName) {
  return "tables/" + std::to_string(groupId) + "/" + std::string(tableName);
}

TableManager::LoadFunc TableManager::ResourceLoadFunc(int groupId) {
  // The group is captured by value, so the function keeps its group after this call returns.
  return
      [groupId](const std::string& tableName) { return engine::Resources::LoadText(ResourcePath(groupId, tableName)); };
}

void TableManager::Register(TableInterface& table) { _tableDict.emplace_back(table.GetInstanceFile(), &table); }

TableInterface* TableManager::FindTable(std::string_view name) const {
  for (const auto& [tableName, table] : _tableDict) {
    if (tableName == name) return table;
  }
  return nullptr;
}

TableLoadResult TableManager::LoadInto(TableInterface& table, const std::optional<std::string>& content) const {
  TableLoadResult result;
  result.table = table.GetInstanceFile();
  if (!content) {
    result.ok = false;
    result.message = "Table not found: " + result.table;
    return result;
  }
  // TableException is itself a std::exception, so it must be caught first or its line would be
  // lost.
  try {
    table.LoadTable(*content);
  } catch (const TableException& e) {
    result.ok = false;
    result.line = e.line();
    result.message = e.what();
    return result;
  } catch (const std::exception& e) {
    result.ok = false;
    result.message = e.what();
    return result;
  }
  std::string missing = table.CheckRequiredRows();
  // Asked only when no required row is missing, so the first reason found is the one reported; the
  // rows stay loaded either way.
  if (missing.empty() && contentCheck_) missing = contentCheck_(result.table, *content, table.Count());
  if (!missing.empty()) {
    result.ok = false;
    result.message = std::move(missing);
  }
  return result;
}

TableLoadResult TableManager::LoadTables(const LoadFunc& loadFunc) {
  for (const auto& [name, table] : _tableDict) {
    TableLoadResult result = LoadInto(*table, loadFunc(name));
    if (!result.ok) {
      LogFailure(result);
      return result;
    }
  }
  return {};
}

TableLoadResult TableManager::LoadTables(const std::string& namePrefix, const LoadFunc& bundleText) {
  for (const auto& [name, table] : _tableDict) {
    std::string asset = namePrefix + name + ".txt";
    std::optional<std::string> text = bundleText(asset);
    if (!text) {
      // The table is not touched and keeps the rows it had, and the final result can still be ok.
      engine::Log::Error(kTag, "Table not found: " + asset);
      continue;
    }
    TableLoadResult result = LoadInto(*table, text);
    if (!result.ok) {
      LogFailure(result);
      return result;
    }
  }
  return {};
}

TableLoadResult TableManager::LoadOneTable(const std::string& name, std::string_view content) {
  TableInterface* table = FindTable(name);
  if (!table) return {};
  TableLoadResult result = LoadInto(*table, std::string(content));
  LogFailure(result);
  return result;
}

TableLoadSlicer::TableLoadSlicer(TableManager& manager, TableManager::LoadFunc loadFunc, double interval, Clock clock)
    : manager_(manager), loadFunc_(std::move(loadFunc)), interval_(interval), clock_(std::move(clock)) {
  if (!clock_) clock_ = DefaultClock();
}

bool TableLoadSlicer::RunSlice() {
  // A call after the end loads nothing and keeps the result.
  if (finished_) return true;
  // Each slice starts when it is run, so a frame's wait is not counted against the next slice.
  sliceStart_ = clock_();
  const auto& tables = manager_._tableDict;
  while (next_ < tables.size()) {
    const auto& [name, table] = tables[next_];
    // Without a load function the text counts as not found, so the first table fails the load.
    result_ = manager_.LoadInto(*table, loadFunc_ ? loadFunc_(name) : std::nullopt);
    if (!result_.ok) {
      finished_ = true;
      LogFailure(result_);
      return true;
    }
    // Advanced only after a successful load, so Loaded() leaves out a failed table.
    ++next_;
    // NOTE: the cut falls only between tables, and even after the last one when its slice ran over.
    double now = clock_();
    // With an interval of 0.016, a table ending 0.010 into the slice lets the next one begin; one
    // ending at 0.020 ends the slice.
    if (now - sliceStart_ > interval_) return false;
  }
  finished_ = true;
  // Drops the last table's name, so success looks the same as from LoadTables.
  result_ = {};
  return true;
}

TableLoadSlicer::Clock TableLoadSlicer::DefaultClock() {
  return [] { return engine::Time::realtimeSinceStartup(); };
}

engine::Task TableManager::LoadTablesSmooth(LoadFunc loadFunc, double interval, FinishFunc onFinish) {
  // The slicer lives in the coroutine's frame, so its position survives each wait.
  TableLoadSlicer slicer(*this, std::move(loadFunc), interval);
  while (!slicer.RunSlice()) co_await engine::NextFrame();
  if (onFinish) onFinish(slicer.Result());
}
