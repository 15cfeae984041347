#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/date_time.h"
#include "core/game_runtime_base.h"
#include "data/account.h"
#include "data/base_puzzle_data.h"
#include "data/map_data.h"
#include "data/user_data.h"
#include "engine/object.h"
#include "runtime/game_server_calls.h"
#include "runtime/server_clock.h"

class MainLoadingDialog;

// The application's runtime object: one instance on the main scene for the whole run. It owns the
// account, the player's saved data and the Stack level map (others read them through it and keep
// no copies) and configures the engine when it wakes, when it also puts the server clock on its
// object, seeded from the device. The start-up sequence, energy and the other services are added to
// it by the runtime's services.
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

  // ---- the server clock: a ServerClock on this object, the only copy of the clock state -------
  ServerClock* serverClock() const { return clock.Get(); }
  // False (the clock unchanged) for a time out of range.
  bool SyncServerTime(long time, bool isRealServerTime);
  void TrySyncServerTime();
  void RetrySyncServerTime(float delay);
  DateTime GetServerTimeUTC() const;
  DateTime GetUtcNow() const;
  DateTime GetLocalNowtime() const;
  bool IsRealServerTime() const;
  void AddDebugDay(int days);
  void AddDebugHour(int hours);
  void AddDebugMinutes(int minutes);
  // The player data's new-day check with GetUtcNow().
  void CheckNewDay();

  // ---- the game-server calls it sends itself, with its account (GameServerCalls) --------------
  void AddRvCountToServer();
  void AddInterCountToServer();
  void GetCashReachInfoFromServer(std::function<void(bool)> onRequest);
  // With the player's A/B group.
  void GetHBConfig(const std::string& hbKey, GameServerCalls::HBConfigResult onResult);
  void GetDebugPermission(const std::string& permission, const std::string& pwd, std::function<void(bool)> onResult);
  static std::optional<std::string> TryFindName(const GameServerCalls::Json& data) {
    return GameServerCalls::TryFindName(data);
  }

  // ---- ads -----------------------------------------------------------------------------------
  // The ad manager's interstitial switch from the ads logic's answer (on when nobody answers).
  void CheckAndSetInterstitialAdState();
  void CheckAndSetBannerAdState() {}
  // The start-up step "ad": the ad manager starts, then the interstitial switch is set.
  void InitAds();

  // ---- analytics property sets (game_runtime_analytics.cpp) ----------------------------------
  // The base properties of a product-analytics event; `seq` is the caller's counter, read and then
  // incremented. The player part (coins, energy, Stack levels) only with `all`.
  static nlohmann::ordered_json getBaseEventProperties(bool all, int& seq);
  static int IncreaseSequence(int& seq) { return seq++; }
  nlohmann::ordered_json GetBaseProps(bool all);
  nlohmann::ordered_json GetAssetProps(bool all);
  // Base, then asset properties, then the play statistics; a later key replaces an earlier one.
  nlohmann::ordered_json GetAllUserProps(bool all);

  // ---- saving the player data -----------------------------------------------------------------
  // Folds the page tracker's figures into the play statistics and marks the data dirty; called
  // before every save and by the cloud merge.
  void RecordPageTrackerData();
  // A pause after the end of loading saves the file at once and uploads when logged in.
  void OnApplicationPause(bool paused) override;

  void Awake() override;

 private:
  MainLoadingDialog* loadingDialog = nullptr;
  Account account;
  // Held by pointer so that its address stays put for the providers handed to the data layer.
  std::unique_ptr<UserData> userData;
  MapData mainStackMapdata;
  engine::Ref<ServerClock> clock;
  bool isFirstEnterGame = false;
  bool loadingComplete = false;
};
