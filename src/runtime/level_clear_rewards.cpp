#include "runtime/level_clear_rewards.h"

#include <algorithm>
#include <optional>

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "data/puzzle_manager.h"
#include "data/puzzle_record.h"
#include "data/tables/table_manager.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "runtime/game_runtime.h"

namespace {

// The clear granted last and not yet shown; one at a time, since one clear screen shows at a time.
// It belongs to the runtime whose data it went into: a new runtime (a new run) starts with none.
struct KeptClear {
  std::optional<LevelClearRewards> rewards;
  engine::Ref<GameRuntime> runtime;
};
KeptClear& Kept() {
  static KeptClear kept;
  return kept;
}

void AdvanceSection(UserData& data, const MapData* map, LevelClearRewards& out) {
  if (!map) return;
  out.section = map->GetLevelData(out.level).sectionData;
  if (!out.section) return;
  out.oldSectionProgress = out.section->GetLevelProgress(out.level - 1);
  out.newSectionProgress = out.section->GetLevelProgress(out.level);
  out.sectionComplete = out.newSectionProgress == out.section->GetLevelCount();
  if (!out.sectionComplete || out.section->rewardCount <= 0) return;
  out.sectionCoinFrom = data.Coin();
  out.sectionCoinTo = data.AddCoin(out.section->rewardCount, "section");
  EventManager::GlobalSend(
      BIEvents::LogCoinGet::Create(out.section->rewardCount, BIEvents::LogCoinGet::Reason::SECTION_REWARD));
}

void AdvanceSkin(UserData& data, LevelClearRewards& out) {
  SkinRecord& skins = data.GetSkinRecord();
  const int rewardId = skins.GetRewardId();
  out.oldBgProgress = skins.GetProgress();
  out.newBgProgress = out.oldBgProgress + 1;
  out.bgEntry = TableManager::Instance().GetLevelBgRewardByID(rewardId);
  if (!out.bgEntry) return;
  if (out.newBgProgress < out.bgEntry->LevelCount()) {
    skins.SetProgress(out.newBgProgress);
    return;
  }
  skins.AddSkin(out.bgEntry->LandscapeId());
  skins.SetProgress(0);
  skins.SetRewardId(rewardId + 1);
  skins.UseSkin(out.bgEntry->LandscapeId());
  out.bgComplete = true;
}

}  // namespace

const LevelClearRewards& LevelClearRewards::Grant(PuzzleType type, int level, bool firstPass) {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  std::optional<LevelClearRewards>& kept = Kept().rewards;
  if (kept && Kept().runtime.Get() == runtime && kept->type == type && kept->level == level) return *kept;
  // The owed screen of a clear granted before a kill: shown again, granted never again.
  const bool grantedBefore = firstPass && PendingScreen(type) == level;
  kept = LevelClearRewards{};
  kept->type = type;
  kept->level = level;
  kept->firstPass = firstPass;
  Kept().runtime = engine::Ref<GameRuntime>(runtime);
  if (!runtime || grantedBefore) return *kept;
  if (firstPass && type == PuzzleType::MainStack) {
    // Written before the caller's save of the clear: a kill between the two leaves a note the save
    // does not back, which PendingScreen ignores.
    engine::Preferences::SetInt(PENDING_SCREEN_KEY, level);
    if (!engine::Preferences::Save()) engine::Log::Warning("Puzzle", "the clear screen's note waits for the disk");
  }
  UserData& data = runtime->GetUserData();
  if (PuzzleRecord* record = data.GetPuzzleRecord(type)) {
    PuzzleManager* puzzles = PuzzleManager::Instance();
    const int maxLevel = puzzles ? puzzles->GetMaxLevel(type) : 0;
    record->UnlockTill(std::min(std::max(level + 1, 1), maxLevel), 0);
  }
  if (firstPass) {
    AdvanceSection(data, runtime->GetMapData(type), *kept);
    AdvanceSkin(data, *kept);
  }
  return *kept;
}

std::optional<int> LevelClearRewards::PendingScreen(PuzzleType type) {
  if (type != PuzzleType::MainStack || !engine::Preferences::HasKey(PENDING_SCREEN_KEY)) return std::nullopt;
  const int level = engine::Preferences::GetInt(PENDING_SCREEN_KEY);
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  const PuzzleRecord* record = runtime ? runtime->GetUserData().GetPuzzleRecord(type) : nullptr;
  if (!record) return std::nullopt;
  if (level < 1 || level > record->MaxClearLevel()) {
    // The save never got that clear: the note goes, or the level's real clear would read as
    // granted already. Every level is entered through the scene routing, which asks here first.
    ScreenShown(type);
    return std::nullopt;
  }
  return level;
}

void LevelClearRewards::ScreenShown(PuzzleType type) {
  if (type != PuzzleType::MainStack || !engine::Preferences::HasKey(PENDING_SCREEN_KEY)) return;
  engine::Preferences::DeleteKey(PENDING_SCREEN_KEY);
  (void)engine::Preferences::Save();  // a note left behind only shows the screen once more
}

void LevelClearRewards::ForgetKeptForTesting() { Kept().rewards.reset(); }

LevelClearRewards LevelClearRewards::Take(PuzzleType type, int level, bool firstPass) {
  LevelClearRewards rewards = Grant(type, level, firstPass);
  Kept().rewards.reset();
  return rewards;
}
