#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/tables/table_avatar.h"
#include "data/tables/table_background.h"
#include "data/tables/table_booster.h"
#include "data/tables/table_daily_gift.h"
#include "data/tables/table_feature.h"
#include "data/tables/table_free_bg.h"
#include "data/tables/table_game_config.h"
#include "data/tables/table_hb_reward.h"
#include "data/tables/table_iap_store.h"
#include "data/tables/table_interface.h"
#include "data/tables/table_level_bg_reward.h"
#include "data/tables/table_level_config_gp.h"
#include "data/tables/table_level_config_ios.h"
#include "data/tables/table_nickname.h"
#include "data/tables/table_stack_chapter.h"
#include "data/tables/table_stack_section.h"
#include "data/tables/table_string.h"
#include "engine/task.h"

// How a load of the tables ended. A failure names the table, the 1-based line of its text (0 when
// the table as a whole is at fault: its text is missing or a required row is absent) and the
// loader's message; the tables after it were not loaded.
struct TableLoadResult {
  bool ok = true;
  std::string table;
  int line = 0;
  std::string message;

  // "avatar line 3: Load 5, avatar error as ..." (or "ok").
  std::string Describe() const;
};

// The registry of the sixteen config tables. Instance() is the game's one registry, created on
// first use and kept for the whole run; tests may make their own.
class TableManager {
 public:
  using LoadFunc = std::function<std::optional<std::string>(const std::string& tableName)>;
  using FinishFunc = std::function<void(const TableLoadResult&)>;

  // The start-up step's slice for LoadTablesSmooth.
  static constexpr double SMOOTH_LOAD_INTERVAL = 0.016666668;

  TableManager();
  TableManager(const TableManager&) = delete;
  TableManager& operator=(const TableManager&) = delete;

  static TableManager& Instance();

  // The text resource path of a table of an A/B group: "tables/{0}/{1}".
  static std::string ResourcePath(int groupId, std::string_view tableName);
  // A load function reading the group's text resources (engine::Resources::LoadText).
  static LoadFunc ResourceLoadFunc(int groupId);

  // Loads every table in registration order through loadFunc, yielding to the next frame whenever
  // more than `interval` seconds of real time have passed since the slice began (only between
  // tables). onFinish runs once at the end, with the failure when a table did not load.
  // NOTE: the task uses this registry; it must not outlive it (Instance() lives for the run).
  engine::Task LoadTablesSmooth(LoadFunc loadFunc, double interval, FinishFunc onFinish);
  // The same load in one go.
  TableLoadResult LoadTables(const LoadFunc& loadFunc);
  // The load from an asset bundle: bundleText gives an asset's text by name (namePrefix + table
  // name + ".txt"); a missing asset logs "Table not found: <asset>" and the load goes on.
  TableLoadResult LoadTables(const std::string& namePrefix, const LoadFunc& bundleText);
  // Loads one table by name; a name that is not registered is ignored (and reported ok).
  TableLoadResult LoadOneTable(const std::string& name, std::string_view content);

  // Asked of every table once its rows are in, with the text they came from: a non-empty answer
  // fails the table with that message. Start-up sets it to hold the tables to the built manifest
  // and clears it when the load ends; none (the default) accepts every table that loads.
  using ContentCheck = std::function<std::string(const std::string& table, std::string_view text, std::size_t rows)>;
  void SetContentCheck(ContentCheck check) { contentCheck_ = std::move(check); }

  // The registry in registration order (name, table).
  const std::vector<std::pair<std::string, TableInterface*>>& Tables() const { return _tableDict; }
  TableInterface* FindTable(std::string_view name) const;

  TableAvatar& GetAvatar() { return _tableAvatar; }
  TableAvatar::EntryPtr GetAvatarByID(int id) const { return _tableAvatar.GetEntryByID(id); }
  TableHbReward& GetHbReward() { return _tableHbReward; }
  TableHbReward::EntryPtr GetHbRewardByID(int id) const { return _tableHbReward.GetEntryByID(id); }
  TableNickname& GetNickname() { return _tableNickname; }
  TableNickname::EntryPtr GetNicknameByID(int id) const { return _tableNickname.GetEntryByID(id); }
  TableString& GetString() { return _tableString; }
  TableString::EntryPtr GetStringByID(const std::string& id) const { return _tableString.GetEntryByID(id); }
  TableBackground& GetBackground() { return _tableBackground; }
  TableBackground::EntryPtr GetBackgroundByID(int id) const { return _tableBackground.GetEntryByID(id); }
  TableLevelBgReward& GetLevelBgReward() { return _tableLevelBgReward; }
  TableLevelBgReward::EntryPtr GetLevelBgRewardByID(int id) const { return _tableLevelBgReward.GetEntryByID(id); }
  TableFreeBg& GetFreeBg() { return _tableFreeBg; }
  TableFreeBg::EntryPtr GetFreeBgByID(int id) const { return _tableFreeBg.GetEntryByID(id); }
  TableStackChapter& GetStackChapter() { return _tableStackChapter; }
  const TableStackChapter& GetStackChapter() const { return _tableStackChapter; }
  TableStackChapter::EntryPtr GetStackChapterByID(int id) const { return _tableStackChapter.GetEntryByID(id); }
  TableStackSection& GetStackSection() { return _tableStackSection; }
  TableStackSection::EntryPtr GetStackSectionByID(int id) const { return _tableStackSection.GetEntryByID(id); }
  TableIapStore& GetIapStore() { return _tableIapStore; }
  TableIapStore::EntryPtr GetIapStoreByID(int id) const { return _tableIapStore.GetEntryByID(id); }
  TableBooster& GetBooster() { return _tableBooster; }
  TableBooster::EntryPtr GetBoosterByID(int id) const { return _tableBooster.GetEntryByID(id); }
  TableDailyGift& GetDailyGift() { return _tableDailyGift; }
  TableDailyGift::EntryPtr GetDailyGiftByID(int id) const { return _tableDailyGift.GetEntryByID(id); }
  TableLevelConfigGp& GetLevelConfigGp() { return _tableLevelConfigGp; }
  TableLevelConfigGp::EntryPtr GetLevelConfigGpByID(int id) const { return _tableLevelConfigGp.GetEntryByID(id); }
  TableLevelConfigIos& GetLevelConfigIos() { return _tableLevelConfigIos; }
  TableLevelConfigIos::EntryPtr GetLevelConfigIosByID(int id) const { return _tableLevelConfigIos.GetEntryByID(id); }
  TableGameConfig& GetGameConfig() { return _tableGameConfig; }
  TableGameConfig::EntryPtr GetGameConfigByID(int id) const { return _tableGameConfig.GetEntryByID(id); }
  TableFeature& GetFeature() { return _tableFeature; }
  TableFeature::EntryPtr GetFeatureByID(int id) const { return _tableFeature.GetEntryByID(id); }

 private:
  friend class TableLoadSlicer;

  void Register(TableInterface& table);
  // Loads one registered table from its text (nullopt: the text could not be supplied).
  TableLoadResult LoadInto(TableInterface& table, const std::optional<std::string>& content) const;

  ContentCheck contentCheck_;
  std::vector<std::pair<std::string, TableInterface*>> _tableDict;
  TableAvatar _tableAvatar;
  TableHbReward _tableHbReward;
  TableNickname _tableNickname;
  TableString _tableString;
  TableBackground _tableBackground;
  TableLevelBgReward _tableLevelBgReward;
  TableFreeBg _tableFreeBg;
  TableStackChapter _tableStackChapter;
  TableStackSection _tableStackSection;
  TableIapStore _tableIapStore;
  TableBooster _tableBooster;
  TableDailyGift _tableDailyGift;
  TableLevelConfigGp _tableLevelConfigGp;
  TableLevelConfigIos _tableLevelConfigIos;
  TableGameConfig _tableGameConfig;
  TableFeature _tableFeature;
};

// One smooth load, cut into slices: each RunSlice loads tables until the slice has run over the
// interval or the load has ended. The smooth task runs one slice per frame; tests drive it with a
// fake clock.
class TableLoadSlicer {
 public:
  using Clock = std::function<double()>;

  // clock defaults to the engine's real time since start-up.
  TableLoadSlicer(TableManager& manager, TableManager::LoadFunc loadFunc, double interval, Clock clock = {});

  // True when the load has ended (every table loaded, or one failed); false: wait a frame first.
  bool RunSlice();
  // The engine's real time since start-up, in seconds.
  static Clock DefaultClock();
  bool Finished() const { return finished_; }
  const TableLoadResult& Result() const { return result_; }
  // Tables loaded so far.
  std::size_t Loaded() const { return next_; }

 private:
  TableManager& manager_;
  TableManager::LoadFunc loadFunc_;
  double interval_;
  Clock clock_;
  double sliceStart_ = 0.0;
  std::size_t next_ = 0;
  bool finished_ = false;
  TableLoadResult result_;
};
