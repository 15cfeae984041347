/*
 * Holds the runtime's central state (account, player data, stack maps and server clock) and offers
 * it to the rest of the game. The constructor links account and player data and gives
 * StackPuzzleModel access to them; Awake then sets up logging, the clock, engine settings and the
 * first-start flag. Most clock and game-server methods only forward, the latter adding the current
 * account. The clock exists only from Awake on, so each method that uses it has an answer for the
 * time before.
 */
#include "runtime/game_runtime.h"

#include <cstdlib>
#include <string_view>

#include "core/ads_events.h"
#include "core/asset_bundle_file.h"
#include "core/game_event_component.h"
#include "core/game_utils.h"
#include "core/event_manager.h"
#include "core/page_tracker.h"
#include "core/user_data_events.h"
#include "data/content_manifest.h"
#include "data/project_config.h"
#include "data/puzzle_manager.h"
#include "data/stack_map_builder.h"
#include "data/stack_puzzle_model.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/storage.h"
#include "engine/time.h"
#include "engine/ui/input.h"
#include "runtime/ad_manager.h"

GameRuntime::GameRuntime() : account(Account::Create()), userData(std::make_unique<UserData>()) {
  // The provider hands out the address of the member, which stays the same when SetAccount assigns
  // a new value, so user data sees the change without being told.
  userData->SetAccountProvider([this] { return &account; });
  // Looks the runtime up on each call rather than capturing `this`, so the model gets null when
  // there is no runtime.
  StackPuzzleModel::SetUserDataProvider([] {
    GameRuntime* runtime = InstanceIfExists();
    return runtime ? &runtime->GetUserData() : nullptr;
  });
}

// Both providers lead back to this object, so they are cleared while its members still exist.
GameRuntime::~GameRuntime() {
  StackPuzzleModel::SetUserDataProvider(nullptr);
  userData->SetAccountProvider(nullptr);
}

// The new account is in use at once, even if the write fails.
void GameRuntime::SetAccount(const Account& value) {
  account = value;
  // A refused write stays due in the file layer, which the saving logic retries every second.
  if (!account.SaveToFile(GetAccountFilePath()))
    engine::Log::Warning("Account", "the account record waits for the disk");
}

std::string GameRuntime::GetAccountFilePath() {
  return engine::Storage::PersistentDataPath().string() + "/" + ACCOUNT_FILE_NAME;
}

std::string GameRuntime::GetUserDataFilePath() {
  return engine::Storage::PersistentDataPath().string() + "/" + USER_DATA_FILE_NAME;
}

MapData* GameRuntime::GetMapData(PuzzleType puzzleType) {
  // The main map is returned directly; the maps of the other modes are generated from it.
  if (puzzleType == PuzzleType::MainStack) return &mainStackMapdata;
  PuzzleManager* puzzles = PuzzleManager::Instance();
  const int levelCount = puzzles ? puzzles->GetMaxLevel(puzzleType) : 0;
  // Null covers both a missing PuzzleManager and a mode without levels, so callers have to check
  // the result.
  if (levelCount <= 0) return nullptr;
  ModeMap& mode = modeMapDatas[puzzleType];
  // The map is cached per mode and rebuilt only when the level count changes: going from 50 to 60
  // levels rebuilds it, and a further call with 60 returns the stored one. A change in the main
  // map alone does not trigger a rebuild. Rebuilding assigns in place, so contents read through an
  // earlier pointer are replaced.
  if (mode.levelCount != levelCount) {
    mode.map = StackMapBuilder::GenerateModeMapData(levelCount, mainStackMapdata);
    mode.levelCount = levelCount;
  }
  return &mode.map;
}

// ---- server clock ----

bool GameRuntime::SyncServerTime(long time, bool isReal) { return clock && clock->SyncServerTime(time, isReal); }

void GameRuntime::TrySyncServerTime() {
  if (clock) clock->TrySyncServerTime();
}

void GameRuntime::RetrySyncServerTime(float delay) {
  if (clock) clock->RetrySyncServerTime(delay);
}

// Before the clock exists the three time getters fall back to the device's time, while
// IsRealServerTime answers false.
DateTime GameRuntime::GetServerTimeUTC() const { return clock ? clock->GetServerTimeUTC() : DateTime::UtcNow(); }

DateTime GameRuntime::GetUtcNow() const { return clock ? clock->GetUtcNow() : DateTime::UtcNow(); }

DateTime GameRuntime::GetLocalNowtime() const { return clock ? clock->GetLocalNowtime() : DateTime::Now(); }

bool GameRuntime::IsRealServerTime() const { return clock && clock->IsRealServerTime(); }

void GameRuntime::AddDebugDay(int days) {
  if (clock) clock->AddDebugDay(days);
}

void GameRuntime::AddDebugHour(int hours) {
  if (clock) clock->AddDebugHour(hours);
}

void GameRuntime::AddDebugMinutes(int minutes) {
  if (clock) clock->AddDebugMinutes(minutes);
}

void GameRuntime::CheckNewDay() {
  if (clock) clock->CheckNewDay();
}

// ---- game-server calls ----

void GameRuntime::AddRvCountToServer() { GameServerCalls::AddRvCountToServer(account); }

void GameRuntime::AddInterCountToServer() { GameServerCalls::AddInterCountToServer(account); }

void GameRuntime::GetCashReachInfoFromServer(std::function<void(bool)> onRequest) {
  GameServerCalls::GetCashReachInfoFromServer(account, std::move(onRequest));
}

void GameRuntime::GetHBConfig(const std::string& hbKey, GameServerCalls::HBConfigResult onResult) {
  // The group id comes from the player data at the moment of the call, so it is current for each
  // request.
  GameServerCalls::GetHBConfig(account, userData->GroupId(), hbKey, std::move(onResult));
}

void GameRuntime::GetDebugPermission(const std::string& permission, const std::string& pwd,
                                     std::function<void(bool)> onResult) {
  GameServerCalls::GetDebugPermission(account, permission, pwd, std::move(onResult));
}

// ---- ads ---------------------------------------------------------------------------------------

void GameRuntime::CheckAndSetInterstitialAdState() {
  // Ads count as shown unless a listener answers otherwise. The answer is written to a local
  // variable, so it has to come before Send returns; a listener that keeps the callback for later
  // would write to a dead variable.
  bool hasAds = true;
  GetEventComp()->Send(AdsEvents::HasAds::Create([&hasAds](bool shown, bool) { hasAds = shown; }));
  if (AdManager* ads = AdManager::Instance()) ads->SetIsInterstitialAdEnabled(hasAds);
}

void GameRuntime::InitAds() {
  // The manager is initialised before the interstitial switch is set on it. Without a manager both
  // steps do nothing.
  if (AdManager* ads = AdManager::Instance()) ads->Init();
  CheckAndSetInterstitialAdState();
}

// ---- saving the player data ----

void GameRuntime::RecordPageTrackerData() {
  // Copies the tracker's current figures into the statistics; marking the data dirty is what makes
  // them due for saving.
  userData->GetStatistics().TrySetTrackPageData(
      PageTracker::SnapshotPageStayDurations(), PageTracker::SnapshotPageOpenTimes(),
      PageTracker::TotalPageStayDurations(), PageTracker::TotalPageOpenTimes(), PageTracker::LastPage(),
      PageTracker::LastPageStayDuration());
  userData->MarkDirty();
}

void GameRuntime::Awake() {
  // Both build modes' filters let errors, warnings and plain lines through (they differ only on
  // exception lines, a level our log does not have). QM_LOG=debug adds the detail lines (the
  // scheduled notifications one by one, say).
  const char* level = std::getenv("QM_LOG");
  // Only the exact value "debug" lowers the filter; an unset variable or any other text gives
  // Info.
  engine::Log::SetFilter(level && std::string_view(level) == "debug" ? engine::LogLevel::Debug
                                                                     : engine::LogLevel::Info);
  // A clock already on the object is reused, so there are not two of them counting days.
  ServerClock* serverClock = GetComponent<ServerClock>();
  if (!serverClock) serverClock = gameObject()->AddComponent<ServerClock>();
  clock = serverClock;
  // Set before the clock is seeded, so a day check made from then on finds its handler.
  serverClock->onCheckNewDay = [this](const DateTime& now) {
    // The time goes to UTC first and then to whole Unix seconds, which is the form UserData's own
    // time type is built from.
    userData->CheckNewDay(UserData::DateTime(std::chrono::seconds(GameUtils::ToUnixTimestamp(now.ToUniversalTime()))));
  };
  serverClock->SeedFromDevice();
  // The base class wakes only after the clock is in place and seeded, so code it runs can already
  // ask for the time.
  GameRuntimeBase<GameRuntime>::Awake();
  // Our log carries no stack traces, so there is nothing to switch off for plain lines and warnings.
  engine::Input::SetMultiTouchEnabled(false);
  engine::Engine::Get().SetTargetFrameRate(TARGET_FRAME_RATE);
  engine::Engine::Get().SetRunInBackground(false);
  // Every bundle the runtime's services open goes through our container format.
  AssetBundleFile::Install();

  // A key that was never written reads as 1, so a fresh install counts as the first start.
  const int first = engine::Preferences::GetInt(FIRST_ENTER_GAME_KEY, 1);
  isFirstEnterGame = first == 1;
  if (isFirstEnterGame) {
    // Stored and saved right away, so the next start reads 0 even if this run ends early.
    // isFirstEnterGame itself is not touched here and stays true for the rest of Awake.
    engine::Preferences::SetInt(FIRST_ENTER_GAME_KEY, 0);
    engine::Preferences::Save();
  }
}
