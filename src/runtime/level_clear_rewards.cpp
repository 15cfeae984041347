#include "runtime/level_clear_rewards.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "core/file_util_ex.h"
#include "core/json_text.h"
#include "core/user_data_events.h"
#include "data/puzzle_manager.h"
#include "data/puzzle_mode_sources.h"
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

void UnlockNext(PuzzleRecord& record, PuzzleType type, int level) {
  PuzzleManager* puzzles = PuzzleManager::Instance();
  const int maxLevel = puzzles ? puzzles->GetMaxLevel(type) : 0;
  record.UnlockTill(std::clamp(level + 1, 1, std::max(1, maxLevel)), 0);
}

// A mode whose record is a file of its own writes the player data (the rewards and the mark of the
// clear they belong to) first and the record after it. A kill between the two leaves the noted clear
// in the player data only: its pass and unlock go back into the record, and the level's board, the
// paid count of which that write already dropped, goes, so nothing of it is paid again.
void RestorePass(UserData& data, PuzzleType type, int level) {
  if (type == PuzzleType::MainStack || data.FirstClearHeld(type) != level) return;
  PuzzleRecord* record = data.GetPuzzleRecord(type);
  if (!record || !record->PassLevel(level)) return;
  UnlockNext(*record, type, level);
  engine::Log::Info("Puzzle", "the clear of level " + std::to_string(level) + " is put back into the mode's record");
  if (const RecordWrite write = PuzzleModeSources::SaveRecord(type); write != RecordWrite::Written)
    engine::Log::Warning("Puzzle", "the mode's record " + std::string(RecordWriteNote(write)));
  if (PuzzleManager* puzzles = PuzzleManager::Instance(); puzzles && puzzles->TryGetSnapshotLevelId(type) == level)
    puzzles->ClearSnapshot(type);
}

// The note of an owed clear screen, per mode; the Stack's name is the one older runs wrote.
constexpr std::array<const char*, 4> PENDING_KEYS = {"pendingStackClearScreen", "pendingCrossClearScreen",
                                                     "pendingConnectClearScreen", "pendingSpellClearScreen"};

// Beside the level, what the owed screen's bars show: the values at the clear, since later clears
// move the skin reward on. Section coins are kept as a count: the flight ends at today's balance.
std::string RewardsKey(PuzzleType type) { return LevelClearRewards::PendingScreenKey(type) + "Rewards"; }

std::string RewardsNote(const LevelClearRewards& r) {
  Nivra::Json note = Nivra::Json::object();
  if (r.section) {
    note["section"] = {{"old", r.oldSectionProgress},
                       {"new", r.newSectionProgress},
                       {"complete", r.sectionComplete},
                       {"coins", r.sectionCoinTo - r.sectionCoinFrom}};
  }
  if (r.bgEntry) {
    note["bg"] = {
        {"id", r.bgEntry->Id()}, {"old", r.oldBgProgress}, {"new", r.newBgProgress}, {"complete", r.bgComplete}};
  }
  return JsonText::Dump(note);
}

// The bars of a clear granted before a kill, from its note; none from a note without them (an
// older run's) or one that does not read.
void ReadRewardsNote(GameRuntime& runtime, LevelClearRewards& out) {
  const std::optional<Nivra::Json> note = JsonText::Parse(engine::Preferences::GetString(RewardsKey(out.type)));
  if (!note || !note->is_object()) return;
  const auto number = [](const Nivra::Json& part, const char* key) {
    const auto it = part.find(key);
    return it != part.end() && it->is_number_integer() ? it->get<int>() : 0;
  };
  const auto flag = [](const Nivra::Json& part, const char* key) {
    const auto it = part.find(key);
    return it != part.end() && it->is_boolean() && it->get<bool>();
  };
  if (const auto section = note->find("section"); section != note->end() && section->is_object()) {
    if (const MapData* map = runtime.GetMapData(out.type)) out.section = map->GetLevelData(out.level).sectionData;
    out.oldSectionProgress = number(*section, "old");
    out.newSectionProgress = number(*section, "new");
    out.sectionComplete = flag(*section, "complete");
    const int coins = std::max(0, number(*section, "coins"));
    out.sectionCoinTo = runtime.GetUserData().Coin();
    out.sectionCoinFrom = std::max(0, out.sectionCoinTo - coins);
  }
  if (const auto bg = note->find("bg"); bg != note->end() && bg->is_object()) {
    out.bgEntry = TableManager::Instance().GetLevelBgRewardByID(number(*bg, "id"));
    out.oldBgProgress = number(*bg, "old");
    out.newBgProgress = number(*bg, "new");
    out.bgComplete = flag(*bg, "complete");
  }
}

}  // namespace

std::string LevelClearRewards::PendingScreenKey(PuzzleType type) {
  const auto index = static_cast<std::size_t>(type);
  return index < PENDING_KEYS.size() ? PENDING_KEYS[index] : std::string();
}

const LevelClearRewards& LevelClearRewards::Grant(PuzzleType type, int level, bool firstPass) {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  std::optional<LevelClearRewards>& kept = Kept().rewards;
  if (kept && Kept().runtime.Get() == runtime && kept->type == type && kept->level == level) return *kept;
  // The owed screen of a clear granted before a kill: shown again, granted never again. Nor is a
  // clear the player data holds whose pass the record lost: its replay is no second first clear.
  const bool grantedBefore =
      firstPass && (PendingScreen(type) == level || (runtime && runtime->GetUserData().FirstClearHeld(type) == level));
  kept = LevelClearRewards{};
  kept->type = type;
  kept->level = level;
  kept->firstPass = firstPass;
  Kept().runtime = engine::Ref<GameRuntime>(runtime);
  if (!runtime) return *kept;
  if (grantedBefore) {
    ReadRewardsNote(*runtime, *kept);
    return *kept;
  }
  UserData& data = runtime->GetUserData();
  if (PuzzleRecord* record = data.GetPuzzleRecord(type)) UnlockNext(*record, type, level);
  if (!firstPass) return *kept;
  AdvanceSection(data, runtime->GetMapData(type), *kept);
  AdvanceSkin(data, *kept);
  if (type != PuzzleType::MainStack) data.SetFirstClearHeld(type, level);
  const std::string key = PendingScreenKey(type);
  if (key.empty()) return *kept;
  // Written before the caller's saves of the clear: a kill before them leaves a note the saves do
  // not back, which PendingScreen drops.
  engine::Preferences::SetInt(key, level);
  engine::Preferences::SetString(RewardsKey(type), RewardsNote(*kept));
  if (!engine::Preferences::Save()) engine::Log::Warning("Puzzle", "the clear screen's note waits for the disk");
  return *kept;
}

bool LevelClearRewards::SaveClear(PuzzleType type, int level) {
  bool answered = false;
  bool kept = false;
  EventManager::GlobalSend(UserDataEvents::ForceSaveUserData::Create(
      UserDataEvents::ForceSaveUserData::SaveType::Local, [&](bool written) {
        answered = true;
        kept = written;
      }));
  if (!answered) {
    // No saver runs: the player data, where there is any, is written here as the saver writes it.
    GameRuntime* runtime = GameRuntime::InstanceIfExists();
    kept = !runtime || runtime->GetUserData().SaveToFile(GameRuntime::GetUserDataFilePath());
  }
  const std::string what = "the clear of level " + std::to_string(level);
  if (!kept) {
    engine::Log::Warning("Puzzle", what + " is not booked: the player data did not reach the disk, so the mode's "
                                          "record is not written before it");
    // Nor by whatever writes the record next (the next level's entry): only once a write of the
    // player data, which carries this clear, is kept.
    PuzzleModeSources::HoldRecordUntil(type,
                                       [] { return !FileUtilEx::SaveRefused(GameRuntime::GetUserDataFilePath()); });
    return false;
  }
  if (const RecordWrite write = PuzzleModeSources::SaveRecord(type); write != RecordWrite::Written)
    engine::Log::Warning("Puzzle", "the record of " + what + " " + std::string(RecordWriteNote(write)));
  return true;
}

std::optional<int> LevelClearRewards::PendingScreen(PuzzleType type) {
  const std::string key = PendingScreenKey(type);
  if (key.empty() || !engine::Preferences::HasKey(key)) return std::nullopt;
  const int level = engine::Preferences::GetInt(key);
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  if (!runtime) return std::nullopt;
  RestorePass(runtime->GetUserData(), type, level);
  const PuzzleRecord* record = runtime->GetUserData().GetPuzzleRecord(type);
  if (!record) return std::nullopt;
  if (level < 1 || level > record->MaxClearLevel()) {
    // The save never got that clear: the note goes, or the level's real clear would read as
    // granted already. Every level is entered through the scene routing, which asks here first.
    ScreenShown(type);
    return std::nullopt;
  }
  return level;
}

void LevelClearRewards::SettleAfterKill() {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  for (PuzzleType type :
       {PuzzleType::MainStack, PuzzleType::MainCross, PuzzleType::MainConnect, PuzzleType::MainSpell}) {
    (void)PendingScreen(type);
    // A record write lost after the clear screen was shown has no note left to repair it: without
    // this, the replay of that level would leave the next one locked and pay its first-clear coins again.
    if (runtime) RestorePass(runtime->GetUserData(), type, runtime->GetUserData().FirstClearHeld(type));
  }
}

void LevelClearRewards::ScreenShown(PuzzleType type) {
  const std::string key = PendingScreenKey(type);
  if (key.empty() || !engine::Preferences::HasKey(key)) return;
  engine::Preferences::DeleteKey(key);
  engine::Preferences::DeleteKey(RewardsKey(type));
  (void)engine::Preferences::Save();  // a note left behind only shows the screen once more
}

void LevelClearRewards::ForgetKeptForTesting() { Kept().rewards.reset(); }

LevelClearRewards LevelClearRewards::Take(PuzzleType type, int level, bool firstPass) {
  LevelClearRewards rewards = Grant(type, level, firstPass);
  Kept().rewards.reset();
  return rewards;
}
