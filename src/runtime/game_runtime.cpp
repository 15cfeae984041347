#include "runtime/game_runtime.h"

#include "core/asset_bundle_file.h"
#include "data/project_config.h"
#include "data/stack_puzzle_model.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/preferences.h"
#include "engine/storage.h"
#include "engine/time.h"
#include "engine/ui/input.h"

GameRuntime::GameRuntime() : account(Account::Create()), userData(std::make_unique<UserData>()) {
  userData->SetAccountProvider([this] { return &account; });
  StackPuzzleModel::SetUserDataProvider([] {
    GameRuntime* runtime = InstanceIfExists();
    return runtime ? &runtime->GetUserData() : nullptr;
  });
}

GameRuntime::~GameRuntime() {
  StackPuzzleModel::SetUserDataProvider(nullptr);
  userData->SetAccountProvider(nullptr);
}

void GameRuntime::SetAccount(const Account& value) {
  account = value;
  account.SaveToFile(GetAccountFilePath());
}

std::string GameRuntime::GetAccountFilePath() {
  return engine::Storage::PersistentDataPath().string() + "/" + ACCOUNT_FILE_NAME;
}

std::string GameRuntime::GetUserDataFilePath() {
  return engine::Storage::PersistentDataPath().string() + "/" + USER_DATA_FILE_NAME;
}

MapData* GameRuntime::GetMapData(PuzzleType puzzleType) {
  return puzzleType == PuzzleType::MainStack ? &mainStackMapdata : nullptr;
}

void GameRuntime::SyncServerTime(std::int64_t time, bool isReal) {
  isRealServerTime = isReal;
  lastSyncServerTime = static_cast<double>(time);
  lastSyncDeltaTime = static_cast<double>(time - engine::Time::UtcNowSeconds());
  lastSyncGameTime = engine::Time::realtimeSinceStartup();
}

void GameRuntime::Awake() {
  // Both build modes' filters let errors, warnings and plain lines through (they differ only on
  // exception lines, a level our log does not have).
  engine::Log::SetFilter(engine::LogLevel::Info);
  SyncServerTime(engine::Time::UtcNowSeconds(), false);
  GameRuntimeBase<GameRuntime>::Awake();
  // Our log carries no stack traces, so there is nothing to switch off for plain lines and warnings.
  engine::Input::SetMultiTouchEnabled(false);
  engine::Engine::Get().SetTargetFrameRate(TARGET_FRAME_RATE);
  engine::Engine::Get().SetRunInBackground(false);
  // Every bundle the runtime's services open goes through our container format.
  AssetBundleFile::Install();

  const int first = engine::Preferences::GetInt(FIRST_ENTER_GAME_KEY, 1);
  isFirstEnterGame = first == 1;
  if (isFirstEnterGame) {
    engine::Preferences::SetInt(FIRST_ENTER_GAME_KEY, 0);
    engine::Preferences::Save();
  }
}
