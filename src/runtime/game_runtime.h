#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/game_runtime_base.h"
#include "data/account.h"
#include "data/base_puzzle_data.h"
#include "data/map_data.h"
#include "data/user_data.h"

class MainLoadingDialog;

// The application's runtime object: one instance on the main scene for the whole run. It owns the
// account, the player's saved data and the Stack level map (others read them through it and keep
// no copies) and configures the engine when it wakes. The start-up sequence, the clock, energy and
// the other services are added to it by the runtime's services.
class GameRuntime : public GameRuntimeBase<GameRuntime> {
 public:
  static constexpr const char* ACCOUNT_FILE_NAME = "account.dat";
  static constexpr const char* USER_DATA_FILE_NAME = "userdata.dat";
  static constexpr const char* FIRST_ENTER_GAME_KEY = "isFirstEnterGame";
  static constexpr int TARGET_FRAME_RATE = 60;

  GameRuntime();
  ~GameRuntime() override;

  Account& GetAccount() { return account; }
  UserData& GetUserData() { return *userData; }
  // Replaces the account and writes it to the account file at once.
  void SetAccount(const Account& value);
  // Persistent data folder + "/account.dat" and + "/userdata.dat".
  static std::string GetAccountFilePath();
  static std::string GetUserDataFilePath();

  // The Stack map for MainStack; null for every other mode.
  MapData* GetMapData(PuzzleType puzzleType);
  void SetStackMapData(MapData map) { mainStackMapdata = std::move(map); }

  bool IsFirstEnterGame() const { return isFirstEnterGame; }
  bool LoadingComplete() const { return loadingComplete; }
  void SetLoadingComplete(bool value) { loadingComplete = value; }

  // ---- server clock seed (the clock itself comes with the server calls) ----------------------
  // Sets the clock to `time` Unix seconds, as of now on the engine's real-time counter.
  void SyncServerTime(std::int64_t time, bool isRealServerTime);
  bool IsRealServerTime() const { return isRealServerTime; }
  double LastSyncServerTime() const { return lastSyncServerTime; }
  double LastSyncGameTime() const { return lastSyncGameTime; }

  void Awake() override;

 private:
  MainLoadingDialog* loadingDialog = nullptr;
  Account account;
  // Held by pointer so that its address stays put for the providers handed to the data layer.
  std::unique_ptr<UserData> userData;
  MapData mainStackMapdata;
  bool isRealServerTime = false;
  double lastSyncServerTime = 0.0;
  double lastSyncDeltaTime = 0.0;
  double lastSyncGameTime = 0.0;
  bool isFirstEnterGame = false;
  bool loadingComplete = false;
  int debugAddDay = 0;
  int debugAddHours = 0;
  int debugAddMinutes = 0;
};
