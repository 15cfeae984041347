/*
 * Takes the game from its first frame through loading to the hall, then keeps play time and
 * analytics up to date across pauses and account syncs. Start opens the loading dialog and fills
 * the static InitTask queue from StartUpSteps; listeners pass progress, completion and failures to
 * the dialog. A retry queues the whole list again, so work that must happen once is guarded by
 * member flags. Loading ends in OnLoadingFinished, reached from the dialog or, if that has gone,
 * from a watching coroutine. The loadingComplete flag set there also decides whether play time is
 * recorded and analytics are flushed.
 */
#include <memory>
#include <string>
#include <utility>

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/game_events.h"
#include "core/mono_behaviour_ext.h"
#include "core/scene_events.h"
#include "core/string_format.h"
#include "core/time_tracker.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "core/user_data_events.h"
#include "data/account_events.h"
#include "data/content_manifest.h"
#include "data/game_settings.h"
#include "data/localization_manager.h"
#include "data/puzzle_manager.h"
#include "data/stack_map_builder.h"
#include "data/tables/table_manager.h"
#include "engine/log.h"
#include "engine/time.h"
#include "platform/native_plugin.h"
#include "platform/platform.h"
#include "runtime/account_logic.h"
#include "runtime/ads_logic.h"
#include "runtime/ai_logic.h"
#include "runtime/analytics_managers.h"
#include "runtime/audio_manager.h"
#include "runtime/bi_logic.h"
#include "runtime/effects_manager.h"
#include "runtime/game_logic.h"
#include "runtime/game_runtime.h"
#include "runtime/hb_manager.h"
#include "runtime/notification_logic.h"
#include "runtime/pay_manager.h"
#include "runtime/remote_asset_manager.h"
#include "runtime/reusable_game_object_manager.h"
#include "runtime/scene_logic.h"
#include "runtime/runtime_dialogs.h"
#include "runtime/social_login_managers.h"
#include "runtime/texture_manager.h"
#include "runtime/user_data_logic.h"
#include "runtime/word_dictionary_manager.h"

namespace {

constexpr const char* kTag = "StartUp";

using Step = std::shared_ptr<InitTask>;

}  // namespace

// ---- the first frame -----------------------------------------------------------------------------

void GameRuntime::Start() {
  if (startUpEnabled && !started_) StartImpl();
}

// The flag is raised before any work, so a second call cannot open another loading dialog.
// OnDestroy reads it too, to know whether this runtime ever filled the queue.
void GameRuntime::StartImpl() {
  if (started_) return;
  started_ = true;
  if (!Platform::Instance()) engine::GameObject::Create(Platform::OBJECT_NAME)->AddComponent<Platform>();
  // The engine tells of no pause at launch, so the first stretch of app time starts here.
  TimeTracker::TimeStart(TimeTag::APP_DURATION);

  TAManager* ta = TAManager::Instance();
  if (ta) {
    ta->Init();
    ta->Track("loading_start", false);
  }
  GAManager::LogEvent("loading_start");
  NewcomerTracker::TrackEventOnce("fresh_loading_start");
  NewcomerTracker::TrackEventOnceByTA("fresh_loading_start");

  RuntimeDialogs::Register();
  if (UIManager* ui = UIManager::Instance()) {
    loadingDialog = ui->PushDialog<MainLoadingDialog>(MainLoadingDialog::TEMPLATE_NAME, ShiftDir::None, false);
  }
  if (MainLoadingDialog* dialog = loadingDialog.Get()) {
    dialog->onLoadingFinished = [self = engine::Ref<GameRuntime>(this)] {
      if (GameRuntime* runtime = self.Get()) runtime->OnLoadingFinished();
    };
  } else {
    engine::Log::Error(kTag, "no loading screen; the start-up runs without it");
  }
  StartCoroutine(DoWaitAndHideSplash());

  EventRegistrar events = GetEventComp();
  events->Listen<AccountEvents::SyncAccountSuccess>(
      [this](const AccountEvents::SyncAccountSuccess&) { OnSyncAccountSuccess(); });
  events->Listen<GameEvents::PlayerCheating>([this](const GameEvents::PlayerCheating&) { OnPlayCheating(); });
  InitTasks();
}

// Waiting for the end of the frame gives the loading dialog pushed in StartImpl a chance to be
// drawn before the native splash goes, so that no gap shows between the two.
engine::Task GameRuntime::DoWaitAndHideSplash() {
  co_await engine::WaitForEndOfFrame();
  if (INativeObject* activity = NativePlugin::Activity()) activity->Call("hideSplash", {});
}

// The time sync is asked for once here; RetryLoading goes straight to QueueStartUpSteps and does
// not repeat it.
void GameRuntime::InitTasks() {
  TrySyncServerTime();
  QueueStartUpSteps();
}

// Runs at the first start and again at each retry. The queue is static, so it is cleared before
// the steps are added, or a retry could find steps of the earlier run in it. The listeners are
// attached before Execute starts, so that no early progress or failure is missed.
void GameRuntime::QueueStartUpSteps() {
  InitTask::Clear();
  InitTask::SetStallTimeout(STEP_TIMEOUT);
  for (StartUpStep& step : StartUpSteps()) InitTask::AddTask(std::move(step.work), step.tag, step.weight);

  const engine::Ref<GameRuntime> self(this);
  progressListener_ = InitTask::AddProgressListener([self](float p) {
    GameRuntime* runtime = self.Get();
    MainLoadingDialog* dialog = runtime ? runtime->loadingDialog.Get() : nullptr;
    if (!dialog) return;
    // A slow step that finished after all: the loading goes on, so the message goes.
    if (dialog->ShowingError()) dialog->HideLoadingError();
    dialog->SetLoadingProgress(p);
  });
  finishListener_ = InitTask::AddFinishListener([self] {
    GameRuntime* runtime = self.Get();
    if (!runtime) return;
    runtime->queueFinished_ = true;
    engine::Log::Info(kTag, "every start-up step is done");
    if (MainLoadingDialog* dialog = runtime->loadingDialog.Get()) dialog->OnLoadComplete();
  });
  failListener_ =
      InitTask::AddFailListener([self](const std::string& tag, InitTask::FailureKind kind, const std::string& message) {
        if (GameRuntime* runtime = self.Get()) runtime->OnStartUpStepFailed(tag, kind, message);
      });

  // A new run must start from false, and an Execute that is still running has to stop first, or
  // two coroutines would work through the same static queue.
  queueFinished_ = false;
  if (initQueue_.IsRunning()) StopCoroutine(initQueue_);
  initQueue_ = StartCoroutine(InitTask::Execute());
  if (!loadingWatch_.IsRunning()) loadingWatch_ = StartCoroutine(WatchLoadingScreen());
}

// Covers the case where the dialog is gone when the queue finishes: nothing is left to call
// onLoadingFinished, so loading is ended from here. While the dialog lives, even with the queue
// done, this waits for loadingComplete. The members are read afresh at each check, so a watcher
// started by an earlier run serves a retry as well.
engine::Task GameRuntime::WatchLoadingScreen() {
  co_await engine::WaitUntil([this] { return loadingComplete || (queueFinished_ && !loadingDialog.Get()); });
  if (loadingComplete) co_return;
  engine::Log::Warning(kTag, "the loading screen went before the end of loading; loading ends without it");
  OnLoadingFinished();
}

// Builds the list that InitTask runs; a step ends by calling Done or Fail on its task, directly or
// from a callback. The order carries dependencies: user data supplies the group id for the tables
// and levels, the tables supply the level map, and the logic components come before the login
// request. The weights add up to 28 without the debug step, and the puzzle manager holds 6 of
// them.
std::vector<GameRuntime::StartUpStep> GameRuntime::StartUpSteps(BuildMode mode, bool hasDebug) {
  const bool debug = mode == BuildMode::Debug;
  std::vector<StartUpStep> steps;
  auto add = [&steps](std::string tag, int weight, InitTask::InitFunc work) {
    steps.push_back({std::move(tag), weight, std::move(work)});
  };
  add("login sdk", 1, [debug](const Step& task) {
    if (Platform* platform = Platform::Instance()) {
      platform->InitLoginSdk(ProjectConfig::LOGIN_SERVER_URL(), debug ? "true" : "false");
    }
    task->Done();
  });
  // A missing manager counts as done, so it does not hold up the start. Otherwise the task, kept
  // alive by the shared pointer in the lambda, ends when Init reports back.
  add("AppsFlyer sdk", 1, [](const Step& task) {
    if (AppsFlyerManager* af = AppsFlyerManager::Instance()) {
      af->Init([task] { task->Done(); });
    } else {
      task->Done();
    }
  });
  // Done once the manifest is read, whatever it says; the downloads go on behind the start-up.
  add("remote assets manager", 1, [](const Step& task) {
    if (RemoteAssetManager* remote = RemoteAssetManager::Instance()) {
      remote->Init([task](bool) { task->Done(); });
    } else {
      task->Done();
    }
  });
  add("preload", 1, [](const Step& task) {
    if (RuntimeHooks::registerTemplates) RuntimeHooks::registerTemplates();
    if (UIManager* ui = UIManager::Instance()) {
      (void)ui->PreloadDilaog({"Main_Dialog", "Main_Skin_Dialog", "Main_Stack_Puzzle_Dialog"}, [] {});
    }
    task->Done();
  });
  add("game setting", 1, [](const Step& task) {
    if (GameSettings* settings = GameSettings::Instance()) settings->Init();
    task->Done();
  });
  add("Audio", 1, [](const Step& task) {
    if (AudioManager* audio = AudioManager::Instance()) audio->Init();
    task->Done();
  });
  add("account", 1, [this](const Step& task) {
    // Once the logic components run, the records in memory are the newest: a retried loading keeps them.
    if (!logicsAttached_) account.Init(GetAccountFilePath());
    engine::Log::Info(kTag, "account: user id " + std::to_string(account.UserId()) + ", login type " +
                                AccountLogic::LoginTypeName(account.mLoginType()));
    task->Done();
  });
  add("user data", 1, [this](const Step& task) {
    if (!logicsAttached_) userData->Init(GetUserDataFilePath());
    // Offline nothing else refreshes the energy before a spend.
    ClampEnergyTime();
    task->Done();
  });
  add("table manager", 1, [this](const Step& task) {
    LoadTableFromResources([this, task](const TableLoadResult& result) {
      if (result.ok) {
        task->Done();
      } else {
        // Set before Fail, because the failure handler reads damagedContent_ to choose its
        // message. A result that names RESOURCE_PATH is how LoadTableFromResources reports that
        // the manifest itself could not be loaded.
        damagedContent_ = result.table == ContentManifest::RESOURCE_PATH ? std::string("content manifest")
                                                                         : "config table \"" + result.table + "\"";
        task->Fail("config tables: " + result.Describe());
      }
    });
  });
  add("dictionary manager", 1, [](const Step& task) {
    if (WordDictionaryManager* dictionary = WordDictionaryManager::Instance()) dictionary->Init();
    task->Done();
  });
  add("hb manager", 1, [](const Step& task) {
    if (HBManager* hb = HBManager::Instance()) {
      hb->Init([task] { task->Done(); });
    } else {
      task->Done();
    }
  });
  add("localization manager", 1, [](const Step& task) {
    LocalizationManager* localization = LocalizationManager::Instance();
    if (!localization) {
      task->Done();
      return;
    }
    localization->Init([task] {
      LocalizationManager* manager = LocalizationManager::InstanceIfExists();
      Platform* platform = Platform::Instance();
      if (manager) manager->SetCurrentLang(platform ? platform->GetSystemLanguage() : Platform::DefaultLanguage);
      task->Done();
    });
  });
  add("puzzle manager", 6, [this](const Step& task) {
    PuzzleManager* puzzles = PuzzleManager::Instance();
    if (!puzzles) {
      task->Fail("no puzzle manager");
      return;
    }
    // A game without its levels cannot be played: that is a failed loading, not a hall with nothing in it.
    const std::string bundle = std::string("level bundle \"") + PuzzleManager::BUNDLE_NAME + "\"";
    std::string damaged;
    // BuiltContent describes the fault in damaged when there is no manifest; with one, the result
    // of CheckStreamingFile takes its place. Text left in it stops the step before the bundle is
    // opened, and the manifest pointer tells which of the two is named as damaged.
    const ContentManifest* manifest = BuiltContent(&damaged);
    if (manifest) damaged = manifest->CheckStreamingFile(PuzzleManager::BUNDLE_NAME);
    if (!damaged.empty()) {
      damagedContent_ = manifest ? bundle : std::string("content manifest");
      task->Fail(bundle + ": " + damaged);
      return;
    }
    // Opening the bundle can end in three ways: levels found, no levels, or an error message. The
    // last two name the bundle as damaged, so the player is shown the reinstall text.
    puzzles->Init(
        userData->GroupId(),
        [this, task, bundle] {
          PuzzleManager* manager = PuzzleManager::InstanceIfExists();
          if (manager && manager->LevelCount() > 0) {
            task->Done();
          } else {
            damagedContent_ = bundle;
            task->Fail("the level bundle holds no levels");
          }
        },
        [task](float p) { task->SetProgress(p); },
        [this, task, bundle](const std::string& message) {
          damagedContent_ = bundle;
          task->Fail("levels: " + message);
        });
  });
  add("level map", 1, [this](const Step& task) {
    SetStackMapData(StackMapBuilder::GenerateStackMapData(TableManager::Instance()));
    task->Done();
  });
  add("ad", 1, [this](const Step& task) {
    InitAds();
    CheckAndSetBannerAdState();
    task->Done();
  });
  add("pay", 1, [](const Step& task) {
    if (PayManager* pay = PayManager::Instance()) pay->Init();
    task->Done();
  });
  add("facebook sdk", 1, [](const Step& task) {
    if (FBManager* fb = FBManager::Instance()) {
      fb->Init([task] { task->Done(); });
    } else {
      task->Done();
    }
  });
  add("textures", 1, [](const Step& task) {
    if (TextureManager* textures = TextureManager::Instance()) {
      textures->Init([task] { task->Done(); });
    } else {
      task->Done();
    }
  });
  add("the pool", 1, [](const Step& task) {
    if (ReusableGameObjectManager* pool = ReusableGameObjectManager::Instance()) {
      pool->Init([task] { task->Done(); });
    } else {
      task->Done();
    }
  });
  add("effects manager", 1, [](const Step& task) {
    if (EffectsManager* effects = EffectsManager::Instance()) {
      effects->Init([task] { task->Done(); });
    } else {
      task->Done();
    }
  });
  add("float layer", 1, [this](const Step& task) {
    if (!RuntimeHooks::loadFloatLayers) {
      engine::Log::Info(kTag, "no floating layers to load");
    } else if (!floatLayersLoaded_) {
      // The flag keeps a retry from loading the layers a second time.
      floatLayersLoaded_ = true;
      RuntimeHooks::loadFloatLayers();
    }
    task->Done();
  });
  if (debug && hasDebug) {
    add("debug", 1, [this](const Step& task) {
      if (!RuntimeHooks::loadDebugLayer) {
        engine::Log::Info(kTag, "no debug layer to load");
      } else if (!debugLayerLoaded_) {
        debugLayerLoaded_ = true;
        RuntimeHooks::loadDebugLayer();
      }
      task->Done();
    });
  }
  add("logic 1", 1, [this, mode](const Step& task) {
    AddLogicTasks(mode);
    task->Done();
  });
  // The step is done as soon as the request is sent, so loading does not wait for a reply; a
  // successful sync is handled in OnSyncAccountSuccess.
  add("login", 1, [this](const Step& task) {
    GetEventComp()->Send(AccountEvents::RequestLoginEvent::Create(account.mLoginType(), nullptr));
    task->Done();
  });
  // A replacement takes over only the work of the step with the same tag; its place and weight
  // stay as they are.
  for (StartUpStep& step : steps) {
    if (auto it = stepWorkForTesting_.find(step.tag); it != stepWorkForTesting_.end()) step.work = it->second;
  }
  return steps;
}

// Takes effect once per runtime, since a retry comes through this step again and would add the
// components twice. From then on the account and user data steps leave the records in memory
// alone.
void GameRuntime::AddLogicTasks(BuildMode mode) {
  if (logicsAttached_) return;
  logicsAttached_ = true;
  AddLogic<UserDataLogic>();
  AddLogic<AccountLogic>();
  AddLogic<GameLogic>();
  AddLogic<SceneLogic>();
  AddLogic<BILogic>();
  AddLogic<NotificationLogic>();
  AddLogic<AdsLogic>();
  if (mode == BuildMode::Debug) AddLogic<AILogic>();
}

// Loads the tables of the user's group in a coroutine and reports through onFinish. Without a
// manifest it reports a failure before returning, under the manifest's own path, so that the
// caller can tell it from a damaged table.
void GameRuntime::LoadTableFromResources(std::function<void(const TableLoadResult&)> onFinish) {
  TableManager& tables = TableManager::Instance();
  const int group = userData->GroupId();
  std::string error;
  const ContentManifest* manifest = BuiltContent(&error);
  if (!manifest) {
    TableLoadResult missing;
    missing.ok = false;
    missing.table = ContentManifest::RESOURCE_PATH;
    missing.message = error;
    if (onFinish) onFinish(missing);
    return;
  }
  // Each table is held to what the build made of it: a truncated table or a flipped bit is caught
  // here, not met later as a wrong price or a raw key on screen.
  tables.SetContentCheck(manifest->TableCheck(group));
  // The check is taken off before onFinish runs, so it applies to this load and not to a later use
  // of the table manager.
  auto finish = [onFinish = std::move(onFinish)](const TableLoadResult& result) {
    TableManager::Instance().SetContentCheck({});
    if (onFinish) onFinish(result);
  };
  StartCoroutine(tables.LoadTablesSmooth(TableManager::ResourceLoadFunc(group), TableManager::SMOOTH_LOAD_INTERVAL,
                                         std::move(finish)));
}

// Only a manifest that loaded is kept. A failed load leaves the pointer null and is tried again at
// the next call, so a retry of the loading can still succeed.
const ContentManifest* GameRuntime::BuiltContent(std::string* error) {
  if (!builtContent_) {
    if (auto manifest = ContentManifest::Load(error))
      builtContent_ = std::make_unique<ContentManifest>(std::move(*manifest));
  }
  return builtContent_.get();
}

// ---- failures ----------------------------------------------------------------------------------

std::string GameRuntime::Localized(const char* key, const char* fallback) {
  // Before the string table is loaded (a failure in the first steps) the English text stands in.
  if (LocalizationManager* localization = LocalizationManager::InstanceIfExists();
      localization && TableManager::Instance().GetString().GetEntryByID(key)) {
    // Empty text or the key itself counts as untranslated and gives way to the fallback.
    std::string text = localization->Translate(key);
    if (!text.empty() && text != key) return text;
  }
  return fallback;
}

// Stalled is tested first: a slow step may still finish, and the progress listener then hides the
// message, so the player may wait or retry. For a real failure, damagedContent_ picks between the
// reinstall text, where {0} becomes for instance "content manifest", and the general one. With no
// dialog the failure is only logged.
void GameRuntime::OnStartUpStepFailed(const std::string& tag, InitTask::FailureKind kind, const std::string& message) {
  const bool slow = kind == InitTask::FailureKind::Stalled;
  engine::Log::Error(kTag, "step \"" + tag + "\" " + (slow ? "is slow: " : "failed: ") + message);
  MainLoadingDialog* dialog = loadingDialog.Get();
  if (!dialog) return;
  std::string text;
  if (slow) {
    text = Localized(LOADING_SLOW_KEY, "Loading is taking longer than it should. You can wait, or try again.");
  } else if (!damagedContent_.empty()) {
    // Naming the part lets the player (and support) tell a damaged install from a passing fault.
    text = StringFormat(
        Localized(CONTENT_DAMAGED_KEY, "Some of the game's files are damaged ({0}). Please reinstall the game."),
        {damagedContent_});
  } else {
    text = Localized(LOADING_FAILED_KEY, "The game could not finish loading. Please try again.");
  }
  const engine::Ref<GameRuntime> self(this);
  dialog->ShowLoadingError(text, Localized(RETRY_KEY, "Retry"), [self] {
    if (GameRuntime* runtime = self.Get()) runtime->RetryLoading();
  });
}

// The name of the damaged part is cleared first, or a later failure of another kind would still
// ask for a reinstall. The whole list is then queued again, including the steps that had
// succeeded.
void GameRuntime::RetryLoading() {
  if (loadingComplete) return;
  engine::Log::Info(kTag, "the start-up begins again");
  damagedContent_.clear();
  if (MainLoadingDialog* dialog = loadingDialog.Get()) {
    dialog->HideLoadingError();
    dialog->RestartProgress();
  }
  QueueStartUpSteps();
}

// ---- the end of loading --------------------------------------------------------------------------

void GameRuntime::OnLoadingFinished() {
  // Both the dialog and WatchLoadingScreen can get here, so the flag lets only the first one
  // through. It is set before the rest because the watcher, ForceFlushTA and OnApplicationPause go
  // by it.
  if (loadingComplete) return;
  loadingComplete = true;
  const float duration = static_cast<float>(engine::Time::realtimeSinceStartup());
  const AnalyticsValue::Map parameters = {{"duration", AnalyticsValue::Float(duration)}};
  NewcomerTracker::TrackEventOnce("fresh_loading_end", parameters, true);
  NewcomerTracker::TrackEventOnceByTA("fresh_loading_end", parameters, true);
  GetEventComp()->Send(BIEvents::LogLoadingEnd::Create(duration));
  userData->GetStatistics().AddAppTimes();
  userData->MarkDirty();
  CheckAndSetInterstitialAdState();
  engine::Log::Info(kTag, "loading finished after " + std::to_string(duration) + " s");
  const engine::Ref<GameRuntime> self(this);
  DestroyLoadingDialog([self] {
    if (GameRuntime* runtime = self.Get()) {
      runtime->GetEventComp()->Send(SceneEvents::SwitchToGameHallDialog::Create(ShiftDir::None, false));
      runtime->TellSaveLoadOutcome();
    }
  });
}

// Runs onComplete once, whether the dialog is already gone, is popped, or is removed some other
// way. The member is reset first, so the queue listeners no longer reach a dialog that is closing.
void GameRuntime::DestroyLoadingDialog(std::function<void()> onComplete) {
  MainLoadingDialog* dialog = loadingDialog.Get();
  loadingDialog.Reset();
  UIManager* ui = UIManager::InstanceIfExists();
  bool onStack = false;
  if (dialog && ui) {
    for (const auto& d : ui->dialogs()) onStack = onStack || d.Get() == dialog;
  }
  if (!onStack) {
    if (onComplete) onComplete();
    return;
  }
  // A pop completion is dropped when a clear takes the dialog first; the hall must come either way.
  auto once = std::make_shared<std::function<void()>>(std::move(onComplete));
  // The pop and the wait below share this function. The first to run swaps it for null before
  // calling it, so the second finds nothing to do.
  auto complete = [once] {
    if (auto f = std::exchange(*once, nullptr)) f();
  };
  ui->PopDialog(dialog, complete);
  MonoBehaviourExt::WaitUntil(
      this, [ref = engine::Ref<MainLoadingDialog>(dialog)] { return !ref.Get(); }, complete);
}

// ---- account sync, analytics ----------------------------------------------------------------------

void GameRuntime::OnSyncAccountSuccess() {
  const std::string uid = std::to_string(account.UserId());
  if (TAManager* ta = TAManager::Instance()) ta->OnUserLogin(uid);
  AppsFlyerManager* af = AppsFlyerManager::Instance();
  if (af) af->SetCustomerUserId(account.UserId());
  GAManager::LogEvent("af_report", AnalyticsValue::Map{{"af_device_id", af ? af->GetAFDeviceId() : std::string()}});
  RefreshEnergy();
  if (HBManager* hb = HBManager::Instance()) hb->RefreshHbCfg();
  GetEventComp()->Send<UIEvents::UpdateUIImmediately>();
  GetEventComp()->Send<UIEvents::UpdateLianbookState>();
  CheckDailyBonus();
  CheckAndSetInterstitialAdState();
  if (AppAnalyticsManager* app = AppAnalyticsManager::Instance()) {
    app->SetUserProperty("ab_group", std::to_string(userData->GroupId()));
  }
  const bool facebook = account.mLoginType() == Account::facebook;
  if (facebook && userData->UseFbAvatar() && RuntimeHooks::getNetImage) {
    // Only to warm the image cache.
    RuntimeHooks::getNetImage(account.AvatarUrl(), [](std::shared_ptr<engine::Sprite>) {});
  }
  // The user data follows the account as just synced; the avatar link is emptied for other login
  // types, so none is left from an earlier Facebook login.
  userData->SetLoginType(account.mLoginType());
  userData->SetFBAvatarUrl(facebook ? account.AvatarUrl() : std::string());
  // Does nothing if the sync arrives while loading is still going on, which can happen because the
  // login request is sent from the start-up queue.
  ForceFlushTA();
}

// Closes the running stretch and adds it to the statistics; the average is worked out after the
// total has grown. A caller that stays in play must open a new stretch itself. Playing 40 s,
// flushing, playing 25 s and pausing adds 40 and then 25, and the time in the background is left
// out because only the resume starts the next stretch.
void GameRuntime::RecordAppDuration() {
  const float span = TimeTracker::TimeEnd(TimeTag::APP_DURATION);
  Statistics& statistics = userData->GetStatistics();
  statistics.AddAppDuration(span);
  statistics.TrySetMaxAppDuration(TimeTracker::TimeGetFromAppStart());
  statistics.TryClacAvgAppDuration();
  userData->MarkDirty();
}

// Opens a new stretch straight after closing the old one, since play goes on here, unlike in the
// pause handler.
void GameRuntime::ForceFlushTA() {
  if (!loadingComplete) return;
  RecordAppDuration();
  TimeTracker::TimeStart(TimeTag::APP_DURATION);
  if (TAManager* ta = TAManager::Instance()) {
    ta->UserSet(GetAllUserProps(false));
    ta->Flush();
  }
}

void GameRuntime::OnPlayCheating() {
  GetEventComp()->Send(UIEvents::ShowPromptText::Create(
      Localized(PLAYER_CHEATING_KEY, "Something is not right with this game. Please play fair.")));
}

// Told once per runtime, and only for the three outcomes listed; the others return without a
// prompt.
void GameRuntime::TellSaveLoadOutcome() {
  if (saveOutcomeTold_) return;
  saveOutcomeTold_ = true;
  std::string text;
  switch (userData->LastLoadOutcome()) {
    case UserData::LoadOutcome::RestoredFromBackup:
      text = Localized(SAVE_RESTORED_KEY, "Your last save was damaged. Your game goes on from the save before it.");
      break;
    case UserData::LoadOutcome::PartlyRead:
      text = Localized(SAVE_PARTLY_READ_KEY, "Part of your save could not be read. Some progress may be missing.");
      break;
    case UserData::LoadOutcome::Unreadable:
      text = Localized(
          SAVE_UNREADABLE_KEY,
          "Your save could not be read, so the game starts afresh. Progress kept online returns when you sign in.");
      break;
    default: return;
  }
  GetEventComp()->Send(UIEvents::ShowPromptText::Create(text));
}

// ---- pause -----------------------------------------------------------------------------------------

void GameRuntime::OnApplicationPause(bool paused) {
  if (!paused) {
    TimeTracker::TimeStart(TimeTag::APP_DURATION);
    return;
  }
  // Before loading ends, the stretch is closed and its length dropped: the user data may not have
  // been read yet, so nothing is recorded or saved.
  if (!loadingComplete) {
    TimeTracker::TimeEnd(TimeTag::APP_DURATION);
    return;
  }
  // Recording comes before the forced save, so that the save can carry the play time up to this
  // pause.
  RecordAppDuration();
  GetEventComp()->Send(
      UserDataEvents::ForceSaveUserData::Create(UserDataEvents::ForceSaveUserData::SaveType::LocalAndServer));
  if (TAManager* ta = TAManager::Instance()) {
    ta->UserSet(GetAllUserProps(false));
    ta->Flush();
  }
}

// A runtime that never started leaves the queue alone, as the steps in it are not its own.
void GameRuntime::OnDestroy() {
  // The start-up queue is the process's: an unfinished one must not call into a gone runtime.
  if (started_) InitTask::Clear();
  GameRuntimeBase<GameRuntime>::OnDestroy();
}
