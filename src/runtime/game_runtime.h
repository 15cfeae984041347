#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/date_time.h"
#include "core/game_runtime_base.h"
#include "core/init_task.h"
#include "data/account.h"
#include "data/base_puzzle_data.h"
#include "data/map_data.h"
#include "data/project_config.h"
#include "data/user_data.h"
#include "engine/math.h"
#include "engine/object.h"
#include "runtime/bg_info.h"
#include "runtime/game_server_calls.h"
#include "runtime/main_loading_dialog.h"
#include "runtime/runtime_hooks.h"
#include "runtime/server_clock.h"

struct TableLoadResult;
class ContentManifest;

// The application's runtime object: one instance on the main scene for the whole run. It owns the
// account, the player's saved data and the level maps (others read them through it and keep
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
  // The text of a key, or `fallback` while the string table cannot give it.
  static std::string Localized(const char* key, const char* fallback);

  // The mode's level map: the Stack map for MainStack; for another mode one built from its level
  // count when asked (StackMapBuilder::GenerateModeMapData) and rebuilt in place when that count
  // changed, so the pointer stays good for the run. Null for a mode without levels.
  MapData* GetMapData(PuzzleType puzzleType);
  void SetStackMapData(MapData map) {
    mainStackMapdata = std::move(map);
    // They take their section rewards from it.
    for (auto& [type, mode] : modeMapDatas) mode.levelCount = -1;
  }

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
  // The server clock now, whole seconds, as the player data stores times.
  UserData::DateTime ServerNowSeconds() const;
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

  // ---- start-up and pause handling (game_runtime_startup.cpp) ---------------------------------
  // Real seconds a start-up step may work before the player is told it is slow (it is still
  // awaited). Longer than a server request's own time-out, so a request fails on its own first.
  static constexpr double STEP_TIMEOUT = 45.0;
  static constexpr const char* LOADING_FAILED_KEY = "TID_CODE_LOADING_FAILED";
  static constexpr const char* LOADING_SLOW_KEY = "TID_CODE_LOADING_SLOW";
  static constexpr const char* RETRY_KEY = "TID_UI_RETRY";
  static constexpr const char* PLAYER_CHEATING_KEY = "TID_CODE_PLAYER_CHEATING";
  static constexpr const char* PAGE_NOT_OPENED_KEY = "TID_CODE_PAGE_NOT_OPENED";
  // Told once the hall is up, when the saved game did not load whole.
  static constexpr const char* SAVE_RESTORED_KEY = "TID_CODE_SAVE_RESTORED";
  static constexpr const char* SAVE_PARTLY_READ_KEY = "TID_CODE_SAVE_PARTLY_READ";
  static constexpr const char* SAVE_UNREADABLE_KEY = "TID_CODE_SAVE_UNREADABLE";
  // The loading screen's message when a table or the level bundle is not what the build made.
  static constexpr const char* CONTENT_DAMAGED_KEY = "TID_CODE_CONTENT_DAMAGED";

  // The engine calls StartImpl on the runtime's first frame only once the app has asked for the
  // start-up (tests of single services keep a bare runtime).
  static void EnableStartUp(bool enabled) { startUpEnabled = enabled; }
  static bool StartUpEnabled() { return startUpEnabled; }

  struct StartUpStep {
    std::string tag;
    int weight = 1;
    InitTask::InitFunc work;
  };
  // The start-up steps in their order; "debug" only in a Debug build with the debug switch on.
  std::vector<StartUpStep> StartUpSteps(BuildMode mode = ProjectConfig::BUILD_MODE,
                                        bool hasDebug = ProjectConfig::HAS_DEBUG);

  // Tests: the work of the step `tag` replaced from the next queueing on (a step that fails or never
  // finishes, to see what the player is shown).
  void ReplaceStepWorkForTesting(const std::string& tag, InitTask::InitFunc work) {
    stepWorkForTesting_[tag] = std::move(work);
  }

  void StartImpl();
  void InitTasks();
  // Attaches the logic components as children named after their classes (once per run).
  void AddLogicTasks(BuildMode mode = ProjectConfig::BUILD_MODE);
  // (Re)loads every config table of the player's A/B group over frames, each held to the built
  // content manifest, then onFinish with the result.
  void LoadTableFromResources(std::function<void(const TableLoadResult&)> onFinish);
  // The built content manifest, read once; null (the reason in *error) when it does not read.
  const ContentManifest* BuiltContent(std::string* error);
  void LoadTable(std::function<void(const TableLoadResult&)> onFinish) { LoadTableFromResources(std::move(onFinish)); }
  // The loading screen's end of loading (also when the screen went before it could say so).
  void OnLoadingFinished();
  // Pops the loading screen when it is still on the stack, forgets it, then onComplete (may be empty).
  void DestroyLoadingDialog(std::function<void()> onComplete);
  void OnSyncAccountSuccess();
  // The app-duration figures and the user properties to analytics; nothing before the end of loading.
  void ForceFlushTA();
  void OnPlayCheating();
  // The toast for how the saved game loaded, once, when it did not load whole.
  void TellSaveLoadOutcome();
  // A failed or slow step: the loading screen says so and offers a retry, which runs the whole
  // start-up queue again.
  void OnStartUpStepFailed(const std::string& tag, InitTask::FailureKind kind, const std::string& message);
  void RetryLoading();
  MainLoadingDialog* loadingScreen() const { return loadingDialog.Get(); }

  // ---- saving the player data -----------------------------------------------------------------
  // Folds the page tracker's figures into the play statistics and marks the data dirty; called
  // before every save and by the cloud merge.
  void RecordPageTrackerData();
  // Resumed: the app-duration stopwatch starts again. Paused after the end of loading: the figures are
  // recorded, the data saved at once (and uploaded when logged in), analytics flushed.
  void OnApplicationPause(bool paused) override;

  // ---- energy, coins and the daily bonus (game_runtime_economy.cpp) ----------------------------
  // These rules read the server clock and row 1 of the tuning table at the moment of use.
  bool IsEnergyMode() const;
  // Refills energy by whole steps of server time up to the cap, starts or stops the countdown, and
  // announces the energy value.
  void RefreshEnergy();
  // Brings a last energy time that lies ahead of the server clock back to now (logged); true when it
  // did. Runs as the data loads and on every refresh.
  bool ClampEnergyTime();
  // The level gate: takes one energy unit. None left: opens the energy offer with `from` and returns
  // false (onCompleted is not called). Else onCompleted(flyEnergy) once the energy has flown (at once
  // when it does not fly or nobody flies it).
  bool CheckAndConsumeEnergy(const std::string& from, bool flyEnergy, engine::Vector3 energyFlyTo,
                             std::function<void(bool)> onCompleted, std::function<void()> onWaitEnergyAnim,
                             std::function<void()> onGetEnergy);
  // Credits coinNum coins (nothing at all for coinNum <= 0), then flies coinFlyCount coins toward the
  // coin display (or toPos).
  void RewardAndPlayCoinAnim(engine::Vector3 worldPosition, int coinNum, int coinFlyCount, const std::string& reason,
                             std::function<void()> onComplete, bool explode);
  void RewardAndPlayCoinAnim(engine::Vector3 worldPosition, int coinNum, int coinFlyCount, engine::Vector3 toPos,
                             const std::string& reason, std::function<void()> onComplete, bool explode);
  // The flight alone: the shown balance counts up from fromCoin to toCoin, one step per landed coin.
  // onComplete is always called: after the last landing, or at once when nothing can fly.
  void FlyCoinCommon(int fromCoin, int toCoin, int flyCount, engine::Vector3 worldPosFrom,
                     std::function<void()> onComplete, bool explode);
  void FlyCoinCommon(int fromCoin, int toCoin, int flyCount, engine::Vector3 worldPosFrom, engine::Vector3 toPos,
                     std::function<void()> onComplete, bool explode);
  // Pays coins; too few: opens the coin offer and returns false.
  bool CommonComsumeCoin(int coin, const std::string& reason);
  // Opens the daily bonus when it is due (a real server clock, a hall screen on top, no tutorial,
  // not collected on today's local date; never on the first launch).
  void CheckDailyBonus();

  // ---- cash reward (game_runtime_cash.cpp) -------------------------------------------------------
  // onClose(false) at once unless the cleared level carries a curve entry that counts.
  void CheckPopCashReward(int newPassedLevel, std::function<void(bool)> onClose);
  // onResult(balanceCent, gainedCent) from the curve at the highest cleared level; not called while the
  // curve is not loaded.
  void GetBalance(std::function<void(int, int)> onResult);
  // Levels still to clear to reach the next entry; -1 when none (or the curve is not loaded).
  int GetMoreLevelForCashReward();
  int GetHBAdjustStartLevel() const;
  // Needs a login (else onResult(false)); on success the records are replaced by the server's list.
  void CashOut(int cashoutType, int cashCent, const std::string& ppAccount, const std::string& email4gift, int index,
               std::function<void(bool)> onResult);
  // Needs a login; onResult(true) only on success (failures are silent).
  void GetCashOutListFromServer(std::function<void(bool)> onResult);
  static bool CanUsePaypal() { return false; }
  // Replaces the transaction records with a reply's "data" list; a record that does not read is
  // left out (and logged). False, the records untouched, when the list is no list.
  bool RebuildTransactionRecords(const GameServerCalls::Json& data);

  // ---- lookups and platform shortcuts (game_runtime_lookups.cpp) ---------------------------------
  // The background with that id, else row 1; null when neither exists.
  std::shared_ptr<BGInfo> GetBackgroundInfo(int bgId) const;
  // "r.g.b" with decimal parts 0..255; anything else is opaque white.
  static engine::Color ParseColor(const std::string& colorStr);
  void ShareDefault();
  void RateUs();
  // Opens a web page in the system browser; when none can be started the player is told so.
  void OpenWebPage(const std::string& url);
  // Called at once with the built-in avatar, and again with the social picture when the player uses it.
  void GetUserProfilePhoto(RuntimeHooks::SpriteCallback callback);
  static bool HasIntertAfterAd(int level);
  static bool HasBannerAd(int level);

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  engine::Task DoWaitAndHideSplash();
  // Ends the loading when the loading screen is gone before it could (cleared by someone else).
  engine::Task WatchLoadingScreen();
  void QueueStartUpSteps();
  void RecordAppDuration();

  static inline bool startUpEnabled = false;
  engine::Ref<MainLoadingDialog> loadingDialog;
  engine::TaskHandle initQueue_;
  engine::TaskHandle loadingWatch_;
  int progressListener_ = 0;
  int finishListener_ = 0;
  int failListener_ = 0;
  std::map<std::string, InitTask::InitFunc> stepWorkForTesting_;
  bool started_ = false;
  bool queueFinished_ = false;
  bool logicsAttached_ = false;
  bool floatLayersLoaded_ = false;
  bool debugLayerLoaded_ = false;
  bool saveOutcomeTold_ = false;
  // What the failed step found damaged ("config table \"string\""), for the loading screen.
  std::string damagedContent_;
  std::unique_ptr<ContentManifest> builtContent_;
  Account account;
  // Held by pointer so that its address stays put for the providers handed to the data layer.
  std::unique_ptr<UserData> userData;
  MapData mainStackMapdata;
  struct ModeMap {
    int levelCount = -1;
    MapData map;
  };
  std::map<PuzzleType, ModeMap> modeMapDatas;
  engine::Ref<ServerClock> clock;
  bool isFirstEnterGame = false;
  bool loadingComplete = false;
};
