#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "core/game_dialog_base.h"
#include "core/game_events.h"
#include "core/ui_events.h"
#include "core/init_task.h"
#include "core/property_events.h"
#include "core/scene_events.h"
#include "core/time_tracker.h"
#include "core/ui_manager.h"
#include "core/user_data_events.h"
#include "data/account_events.h"
#include "engine/engine.h"
#include "engine/resources.h"
#include "engine/storage.h"
#include "engine/ui/rect_transform.h"
#include "data/tables/table_manager.h"
#include "engine/audio/audio_source.h"
#include "runtime/ai_logic.h"
#include "runtime/audio_manager.h"
#include "runtime/game_runtime.h"
#include "runtime/main_loading_dialog.h"
#include "runtime/runtime_hooks.h"
#include "support/core_scene_test.h"
#include "support/fifo_watch.h"
#include "support/log_recorder.h"
#include "support/scoped_template.h"
#include "support/temp_dir.h"
#include "support/ui_driver.h"

namespace {

// The hall is a higher layer's: here a plain dialog under its name, which scene routing opens.
class StandInHall : public GameDialogBase {};

class StartUpTest : public qmtest::CoreSceneTest {
 protected:
  StartUpTest() {
    InitTask::Clear();
    RuntimeHooks::Reset();
  }
  ~StartUpTest() override {
    GameRuntime::EnableStartUp(false);
    engine::Engine::Get().Reset();
    InitTask::Clear();
    RuntimeHooks::Reset();
    engine::Storage::SetStreamingAssetsPath(
        QM_ASSETS_DIR);  // The tables are the process's: later tests in this program start from none, as before.
    for (const auto& [name, table] : TableManager::Instance().Tables()) table->LoadTable("");
  }

  // The runtime with its start-up on; the hall requests are counted.
  GameRuntime* Boot() {
    GameRuntime::EnableStartUp(true);
    GameRuntime* runtime = GameRuntime::Instance();
    hallListener_ = EventManager::Instance()->Listen<SceneEvents::SwitchToGameHallDialog>(
        [this](const SceneEvents::SwitchToGameHallDialog&) { ++hallRequests; });
    return runtime;
  }

  // Frames until the hall is on top (or `limit` frames); the frames it took.
  int StepToHall(int limit = 600) {
    for (int frame = 1; frame <= limit; ++frame) {
      Step();
      if (HallOnTop()) return frame;
    }
    return -1;
  }
  static bool HallOnTop() {
    UIManager* ui = UIManager::InstanceIfExists();
    GameDialogBase* top = ui ? ui->GetTop() : nullptr;
    return top && dynamic_cast<StandInHall*>(top) && ui->DialogCount() == 1;
  }

  // The player's data saved twice with `level` unlocked, so that a backup as good as the file lies
  // beside it; the file's path.
  static std::string SaveWithBackup(int level) {
    const std::string path = engine::Storage::PersistentDataPath().string() + "/userdata.dat";
    UserData saved;
    saved.GenNew();
    saved.GetPuzzleRecord(PuzzleType::MainStack)->UnlockTill(level, 0);
    EXPECT_TRUE(saved.SaveToFile(path));
    EXPECT_TRUE(saved.SaveToFile(path));
    return path;
  }
  // Boots with the toasts shown recorded in shownToasts, and steps until the hall has been up half a
  // second; null when the hall never comes.
  GameRuntime* BootToHall() {
    toastListener_ = EventManager::Instance()->Listen<UIEvents::ShowPromptText>(
        [this](const UIEvents::ShowPromptText& e) { shownToasts.push_back(e.text); });
    GameRuntime* runtime = Boot();
    if (StepToHall() <= 0) return nullptr;
    Step(30);
    return runtime;
  }
  // The toasts shown are the string table's text of `key`, once.
  void ExpectToldOnce(const std::string& key) const {
    const auto text = TableManager::Instance().GetStringByID(key);
    ASSERT_TRUE(text);
    EXPECT_EQ(shownToasts, std::vector<std::string>{text->En()});
  }

  int hallRequests = 0;
  std::vector<std::string> shownToasts;
  std::shared_ptr<EventListener> hallListener_;
  std::shared_ptr<EventListener> toastListener_;
  qmtest::ScopedTemplate hall_{"Dialogs/Main_Dialog", [](engine::Transform* parent) {
                                 auto* root = engine::GameObject::Create("Main_Dialog", parent);
                                 root->AddComponent<engine::RectTransform>();
                                 root->AddComponent<StandInHall>();
                                 return root;
                               }};
};

std::vector<std::string> Tags(const std::vector<GameRuntime::StartUpStep>& steps) {
  std::vector<std::string> tags;
  for (const auto& s : steps) tags.push_back(s.tag + (s.weight == 1 ? "" : " x" + std::to_string(s.weight)));
  return tags;
}

int TotalWeight(const std::vector<GameRuntime::StartUpStep>& steps) {
  int total = 0;
  for (const auto& s : steps) total += s.weight;
  return total;
}

TEST_F(StartUpTest, TheStepsOfEachBuildInTheirOrder) {
  GameRuntime* runtime = GameRuntime::Instance();
  const std::vector<std::string> release = {"login sdk",
                                            "AppsFlyer sdk",
                                            "remote assets manager",
                                            "preload",
                                            "game setting",
                                            "Audio",
                                            "account",
                                            "user data",
                                            "table manager",
                                            "dictionary manager",
                                            "hb manager",
                                            "localization manager",
                                            "puzzle manager x6",
                                            "level map",
                                            "ad",
                                            "pay",
                                            "facebook sdk",
                                            "textures",
                                            "the pool",
                                            "effects manager",
                                            "float layer",
                                            "logic 1",
                                            "login"};
  std::vector<std::string> debug = release;
  debug.insert(debug.end() - 2, "debug");

  struct Case {
    BuildMode mode;
    bool hasDebug;
    const std::vector<std::string>& tags;
    int weight;
  };
  for (const Case& c : {Case{BuildMode::Release, true, release, 28}, Case{BuildMode::Release, false, release, 28},
                        Case{BuildMode::Debug, true, debug, 29}, Case{BuildMode::Debug, false, release, 28}}) {
    SCOPED_TRACE(std::string(c.mode == BuildMode::Debug ? "Debug" : "Release") + (c.hasDebug ? " +debug" : ""));
    const auto steps = runtime->StartUpSteps(c.mode, c.hasDebug);
    EXPECT_EQ(Tags(steps), c.tags);
    EXPECT_EQ(TotalWeight(steps), c.weight);
  }
}

TEST_F(StartUpTest, AReleaseBuildAttachesNoAutoPlayAndAttachesOnlyOnce) {
  GameRuntime* runtime = GameRuntime::Instance();
  runtime->AddLogicTasks(BuildMode::Release);
  runtime->AddLogicTasks(BuildMode::Debug);
  EXPECT_EQ(runtime->GetComponentInChildren<AILogic>(), nullptr);
  EXPECT_EQ(runtime->transform()->childCount(), 7);
}

TEST_F(StartUpTest, LoadsFromAnEmptyDataFolderAndHandsOverToTheHall) {
  std::vector<float> loadingEnd;
  auto endListener = EventManager::Instance()->Listen<BIEvents::LogLoadingEnd>(
      [&](const BIEvents::LogLoadingEnd& e) { loadingEnd.push_back(e.duration); });
  GameRuntime* runtime = Boot();
  const int weight = TotalWeight(runtime->StartUpSteps());

  // Frame by frame: the queue finishes at most one step a frame, and the bar shows what it was sent.
  std::vector<int> done;
  std::vector<std::string> shown;
  MainLoadingDialog* screen = nullptr;
  for (int frame = 0; frame < 600 && !runtime->LoadingComplete(); ++frame) {
    Step();
    if (!screen) screen = runtime->loadingScreen();
    done.push_back(InitTask::DoneCount());
    if (MainLoadingDialog* d = runtime->loadingScreen()) shown.push_back(d->loadingView()->progressText->text());
  }
  ASSERT_TRUE(runtime->LoadingComplete());
  ASSERT_NE(screen, nullptr);
  ASSERT_FALSE(done.empty());
  int steps = 0;
  for (std::size_t i = 1; i < done.size(); ++i) {
    ASSERT_GE(done[i], done[i - 1]);
    const int gained = done[i] - done[i - 1];
    EXPECT_TRUE(gained == 0 || gained == 1 || gained == 6) << "frame " << i << " finished weight " << gained;
    if (gained > 0) ++steps;
  }
  EXPECT_EQ(done.back(), weight);
  EXPECT_GE(steps + 1, static_cast<int>(runtime->StartUpSteps().size()));
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.front(), "0%");
  EXPECT_EQ(shown.back(), "100%");
  for (std::size_t i = 1; i < shown.size(); ++i) EXPECT_GE(std::stoi(shown[i]), std::stoi(shown[i - 1]));

  ASSERT_GT(StepToHall(), 0);
  EXPECT_EQ(hallRequests, 1);
  EXPECT_EQ(runtime->loadingScreen(), nullptr);
  EXPECT_EQ(loadingEnd.size(), 1u);
  EXPECT_EQ(runtime->GetUserData().GetStatistics().total_app_times, 1);

  // The logic components, in their order, as children named after their classes.
  std::vector<std::string> children;
  for (int i = 0; i < runtime->transform()->childCount(); ++i) {
    children.push_back(runtime->transform()->GetChild(i)->gameObject()->name());
  }
  std::vector<std::string> logic = {"UserDataLogic", "AccountLogic",      "GameLogic", "SceneLogic",
                                    "BILogic",       "NotificationLogic", "AdsLogic"};
  if (ProjectConfig::BUILD_MODE == BuildMode::Debug) logic.push_back("AILogic");
  EXPECT_EQ(children, logic);
  EXPECT_GT(runtime->GetMapData(PuzzleType::MainStack)->chapterDatas.size(), 0u);
}

TEST_F(StartUpTest, AFailingStepShowsTheMessageAndRetryLoadsAgain) {
  // No built content at all: the table step fails, and says the content's manifest is what it missed.
  qmtest::TempDir emptyAssets;
  engine::Storage::SetStreamingAssetsPath(emptyAssets.Path());
  GameRuntime* runtime = Boot();
  for (int i = 0; i < 120 && !(runtime->loadingScreen() && runtime->loadingScreen()->ShowingError()); ++i) Step();
  MainLoadingDialog* screen = runtime->loadingScreen();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->ShowingError());
  EXPECT_EQ(screen->loadingView()->errorText->text(),
            "Some of the game's files are damaged (content manifest). Please reinstall the game.");
  EXPECT_EQ(screen->loadingView()->retryText->text(), "Retry");
  // It stays there: no end of loading behind the player's back.
  Step(120);
  EXPECT_FALSE(runtime->LoadingComplete());
  EXPECT_TRUE(screen->ShowingError());
  // What the steps before the failure set up, which Retry runs again.
  AudioManager* audio = AudioManager::InstanceIfExists();
  ASSERT_NE(audio, nullptr);
  auto audioSetUp = [audio] {
    EventManager* events = EventManager::Instance();
    return std::vector<std::size_t>{
        audio->gameObject()->GetComponents<engine::AudioSource>().size(),
        static_cast<std::size_t>(events->ListenerCount(EventTypeOf<PropertyEvents::MusicEnabled>())),
        static_cast<std::size_t>(events->ListenerCount(EventTypeOf<PropertyEvents::SoundEnabled>())),
        static_cast<std::size_t>(events->ListenerCount(EventTypeOf<GameEvents::UpdateAudioByAd>()))};
  };
  const std::vector<std::size_t> once = audioSetUp();
  EXPECT_EQ(once[0], 2u);

  // The tables are back; the player presses Retry and the whole loading runs again to the hall.
  engine::Storage::SetStreamingAssetsPath(QM_ASSETS_DIR);
  qmtest::UIDriver ui([this] { Step(); });
  ui.Tap(qmtest::UIDriver::CenterOf(screen->loadingView()->retryButton->gameObject()));
  EXPECT_FALSE(screen->ShowingError());
  ASSERT_GT(StepToHall(), 0);
  EXPECT_TRUE(runtime->LoadingComplete());
  EXPECT_EQ(hallRequests, 1);
  // Every step Retry ran twice left what one run leaves.
  EXPECT_EQ(audioSetUp(), once);
}

TEST_F(StartUpTest, AStalledStepIsReportedAndGoesOnWhenItFinishes) {
  GameRuntime* runtime = GameRuntime::Instance();
  std::shared_ptr<InitTask> stalled;
  runtime->ReplaceStepWorkForTesting("hb manager",
                                     [&stalled](const std::shared_ptr<InitTask>& task) { stalled = task; });
  Boot();
  for (int i = 0; i < 60 && !stalled; ++i) Step();
  ASSERT_TRUE(stalled);
  MainLoadingDialog* screen = runtime->loadingScreen();
  ASSERT_NE(screen, nullptr);
  Step(10);
  EXPECT_FALSE(screen->ShowingError());

  clock().Advance(GameRuntime::STEP_TIMEOUT);
  Step(2);
  ASSERT_TRUE(screen->ShowingError());
  EXPECT_EQ(screen->loadingView()->errorText->text(),
            "Loading is taking longer than it should. You can wait, or try again.");

  // The late answer still counts: the message goes and the loading ends in the hall.
  stalled->Done();
  Step();
  EXPECT_FALSE(screen->ShowingError());
  EXPECT_GT(StepToHall(), 0);
}

TEST_F(StartUpTest, TheHallComesEvenWhenTheLoadingScreenIsClearedAway) {
  GameRuntime* runtime = Boot();
  for (int i = 0; i < 5; ++i) Step();
  ASSERT_NE(runtime->loadingScreen(), nullptr);
  // A cloud merge (or anything else) clears the stack while loading.
  UIManager::Instance()->ClearAllDialogs(false);
  Step();
  EXPECT_EQ(runtime->loadingScreen(), nullptr);
  EXPECT_GT(StepToHall(), 0);
  EXPECT_TRUE(runtime->LoadingComplete());
  EXPECT_EQ(hallRequests, 1);
}

TEST_F(StartUpTest, DestroyLoadingDialogAfterItWasPoppedOnlyCompletes) {
  GameRuntime* runtime = GameRuntime::Instance();
  int completions = 0;
  runtime->DestroyLoadingDialog([&] { ++completions; });
  EXPECT_EQ(completions, 1);
  runtime->DestroyLoadingDialog(nullptr);
  EXPECT_EQ(completions, 1);
}

// A saved game whose newest copy is damaged goes on from its backup, and the player is told once,
// with the hall up, in the string table's words.
TEST_F(StartUpTest, ADamagedSaveIsToldOnceInTheHall) {
  const std::string path = SaveWithBackup(12);
  ASSERT_TRUE(engine::AtomicWriteFile(path, "\xEF\xBB\xBF{\"coin\":"));  // cut short
  GameRuntime* runtime = BootToHall();
  ASSERT_NE(runtime, nullptr);
  EXPECT_EQ(runtime->GetUserData().GetPuzzleRecord(PuzzleType::MainStack)->MaxLevel(), 12);
  ExpectToldOnce(GameRuntime::SAVE_RESTORED_KEY);
}

// A save that is no file to read at once and whole: a pipe (which no writer feeds), a link to a
// device, a file far past any save's size.
struct OddSave {
  const char* name;
  std::function<void(const std::filesystem::path&, qmtest::FifoWatch&)> put;
  std::filesystem::file_type kind;
  const char* reason;
  friend void PrintTo(const OddSave& save, std::ostream* out) { *out << save.name; }
};

class OddSaveTest : public StartUpTest, public ::testing::WithParamInterface<OddSave> {};

// It is damage like any other: the start neither waits on it nor reads it whole, the backup's player
// comes back (and is told so), and the first save sets the odd file aside.
TEST_P(OddSaveTest, IsSetAsideAndTheBackupsPlayerRead) {
  namespace fs = std::filesystem;
  const std::string path = SaveWithBackup(12);
  fs::remove(path);
  qmtest::FifoWatch fifos;
  GetParam().put(path, fifos);
  qmtest::LogRecorder log;
  GameRuntime* runtime = BootToHall();
  ASSERT_NE(runtime, nullptr);
  EXPECT_FALSE(fifos.Freed()) << "the start waited for a writer of the pipe";
  EXPECT_TRUE(log.Contains("Failed to load file: " + path + ", error: " + GetParam().reason));
  EXPECT_EQ(runtime->GetUserData().GetPuzzleRecord(PuzzleType::MainStack)->MaxLevel(), 12);
  ExpectToldOnce(GameRuntime::SAVE_RESTORED_KEY);

  EventManager::GlobalSend(
      UserDataEvents::ForceSaveUserData::Create(UserDataEvents::ForceSaveUserData::SaveType::Local));
  Step(5);
  EXPECT_EQ(fs::symlink_status(path + ".bad").type(), GetParam().kind);
  EXPECT_EQ(fs::symlink_status(path).type(), fs::file_type::regular);
  UserData next;
  next.Init(path);
  EXPECT_EQ(next.LastLoadOutcome(), UserData::LoadOutcome::Loaded);
  EXPECT_EQ(next.GetPuzzleRecord(PuzzleType::MainStack)->MaxLevel(), 12);
  EXPECT_FALSE(fifos.Freed());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OddSaveTest,
    ::testing::Values(
        OddSave{"Pipe", [](const std::filesystem::path& p, qmtest::FifoWatch& fifos) { ASSERT_TRUE(fifos.Make(p)); },
                std::filesystem::file_type::fifo, "not a regular file (a pipe)"},
        OddSave{
            "DeviceLink",
            [](const std::filesystem::path& p, qmtest::FifoWatch&) { std::filesystem::create_symlink("/dev/zero", p); },
            std::filesystem::file_type::symlink, "not a regular file (a device)"},
        OddSave{"Oversized",
                [](const std::filesystem::path& p, qmtest::FifoWatch&) {
                  std::ofstream(p).put('{');
                  std::filesystem::resize_file(p, engine::MAX_DATA_FILE_BYTES + 1);  // sparse
                },
                std::filesystem::file_type::regular, "larger than the 8388608 bytes"}),
    [](const ::testing::TestParamInfo<OddSave>& info) { return std::string(info.param.name); });

// Offline nothing syncs or refreshes the energy before a spend: a refill time saved in the future
// is brought back to now as the data loads, or its countdown would never end.
TEST_F(StartUpTest, AFutureRefillTimeIsClampedAsTheDataLoadsOffline) {
  const std::string path = engine::Storage::PersistentDataPath().string() + "/userdata.dat";
  const UserData::DateTime future{std::chrono::seconds(4102444800)};  // 2100
  {
    UserData saved;
    saved.GenNew();
    saved.ConsumeEnergy(saved.Energy());
    saved.SetIsEnergyInCD(true);
    saved.RecordEnergyTime(future);
    ASSERT_TRUE(saved.SaveToFile(path));
  }
  GameRuntime* runtime = Boot();
  ASSERT_GT(StepToHall(), 0);
  ASSERT_FALSE(runtime->IsRealServerTime());
  EXPECT_LE(runtime->GetUserData().GetLastEnergyTime(), runtime->ServerNowSeconds());
}

// The built assets with one part damaged: links to everything else, copies of the tables and of
// the level bundle, so the damage stays in the copy.
class DamagedAssets {
 public:
  explicit DamagedAssets(const std::function<void(const std::filesystem::path&)>& damage) {
    namespace fs = std::filesystem;
    const fs::path built = QM_ASSETS_DIR;
    for (const auto& entry : fs::directory_iterator(built)) {
      const std::string name = entry.path().filename().string();
      if (name != "Resources" && name != "puzzle.bundle") fs::create_symlink(entry.path(), dir_.Path() / name);
    }
    fs::copy_file(built / "puzzle.bundle", dir_.Path() / "puzzle.bundle");
    fs::create_directories(dir_.Path() / "Resources");
    for (const auto& entry : fs::directory_iterator(built / "Resources")) {
      const std::string name = entry.path().filename().string();
      if (name != "tables") fs::create_symlink(entry.path(), dir_.Path() / "Resources" / name);
    }
    fs::copy(built / "Resources" / "tables", dir_.Path() / "Resources" / "tables", fs::copy_options::recursive);
    damage(dir_.Path());
  }
  const std::filesystem::path& Path() const { return dir_.Path(); }

 private:
  qmtest::TempDir dir_;
};

void EditFile(const std::filesystem::path& path, const std::function<void(std::string&)>& edit) {
  std::string bytes = engine::ReadFile(path).value_or("");
  edit(bytes);
  ASSERT_TRUE(engine::AtomicWriteFile(path, bytes, engine::FileAccess::Shared));
}

// The same table of every group, whichever group the fresh player draws.
std::function<void(const std::filesystem::path&)> EveryGroup(const char* table,
                                                             std::function<void(std::string&)> edit) {
  return [table, edit](const std::filesystem::path& assets) {
    for (int group = 0; group < 4; ++group) {
      EditFile(assets / "Resources" / "tables" / std::to_string(group) / (std::string(table) + ".txt"), edit);
    }
  };
}

struct DamageCase {
  const char* name;
  std::function<void(const std::filesystem::path&)> damage;
  const char* named;
};

class DamagedContentTest : public StartUpTest, public ::testing::WithParamInterface<DamageCase> {};

// Damaged content stops the loading with a message that names what is damaged.
TEST_P(DamagedContentTest, TheLoadingScreenNamesWhatIsDamaged) {
  const DamagedAssets assets(GetParam().damage);
  engine::Storage::SetStreamingAssetsPath(assets.Path());
  GameRuntime* runtime = Boot();
  for (int i = 0; i < 600 && !(runtime->loadingScreen() && runtime->loadingScreen()->ShowingError()); ++i) Step();
  MainLoadingDialog* screen = runtime->loadingScreen();
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(screen->ShowingError());
  EXPECT_EQ(screen->loadingView()->errorText->text(),
            std::string("Some of the game's files are damaged (") + GetParam().named + "). Please reinstall the game.");
  Step(60);
  EXPECT_FALSE(runtime->LoadingComplete());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedContentTest,
    ::testing::Values(
        DamageCase{"EmptyStringTable", EveryGroup("string", [](std::string& t) { t.clear(); }),
                   "config table \"string\""},
        DamageCase{"TruncatedCashTable",
                   EveryGroup("hb_reward", [](std::string& t) { t.resize(t.rfind('\n', t.size() / 2) + 1); }),
                   "config table \"hb_reward\""},
        DamageCase{
            "BitFlipInTheTuningRow",
            EveryGroup("game_config", [](std::string& t) { t[t.find_first_of("123456789", t.find('\t'))] ^= 0x01; }),
            "config table \"game_config\""},
        DamageCase{"BitFlipInTheLevelBundle",
                   [](const std::filesystem::path& a) {
                     EditFile(a / "puzzle.bundle", [](std::string& b) { b[b.size() / 2] ^= 0x04; });
                   },
                   "level bundle \"puzzle.bundle\""}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

class PauseTest : public StartUpTest {
 protected:
  std::vector<UserDataEvents::ForceSaveUserData::SaveType> saves;
  std::shared_ptr<EventListener> saveListener = EventManager::Instance()->Listen<UserDataEvents::ForceSaveUserData>(
      [this](const UserDataEvents::ForceSaveUserData& e) { saves.push_back(e.type); });
};

TEST_F(PauseTest, APauseDuringLoadingRecordsAndSavesNothing) {
  GameRuntime* runtime = Boot();
  Step(3);
  ASSERT_FALSE(runtime->LoadingComplete());
  const auto version = runtime->GetUserData().Version();
  engine::Engine::Get().SetPaused(true);
  engine::Engine::Get().SetPaused(false);
  EXPECT_TRUE(saves.empty());
  EXPECT_EQ(runtime->GetUserData().Version(), version);
  EXPECT_FLOAT_EQ(runtime->GetUserData().GetStatistics().total_app_duration, 0.0f);
}

TEST_F(PauseTest, APauseAfterLoadingRecordsTheTimeAndSavesOnceToFileAndServer) {
  GameRuntime* runtime = Boot();
  ASSERT_GT(StepToHall(), 0);
  saves.clear();
  StepSeconds(2.0);
  engine::Engine::Get().SetPaused(true);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0], UserDataEvents::ForceSaveUserData::SaveType::LocalAndServer);
  Statistics& stats = runtime->GetUserData().GetStatistics();
  const float firstSpan = stats.total_app_duration;
  EXPECT_GT(firstSpan, 2.0f);
  // The save is on disk at once, and the time in the background is not counted.
  UserData stored;
  stored.Init(GameRuntime::GetUserDataFilePath());
  EXPECT_EQ(stored.GetStatistics().total_app_times, 1);
  clock().Advance(600);
  engine::Engine::Get().SetPaused(false);
  StepSeconds(1.0);
  engine::Engine::Get().SetPaused(true);
  EXPECT_EQ(saves.size(), 2u);
  EXPECT_NEAR(stats.total_app_duration, firstSpan + 1.0f, 0.1f);
}

TEST_F(PauseTest, AnAccountSyncBeforeTheEndOfLoadingFlushesNothing) {
  GameRuntime* runtime = Boot();
  Step(3);
  ASSERT_FALSE(runtime->LoadingComplete());
  EventManager::Instance()->Send<AccountEvents::SyncAccountSuccess>();
  EXPECT_FLOAT_EQ(runtime->GetUserData().GetStatistics().total_app_duration, 0.0f);
  // The app-duration stopwatch was not restarted by a flush.
  EXPECT_GT(TimeTracker::TimeGet(TimeTag::APP_DURATION), 0.0f);
}

TEST_F(PauseTest, AnAccountSyncAfterLoadingRecordsTheTimeAndTheCheatingToastIsTranslated) {
  GameRuntime* runtime = Boot();
  ASSERT_GT(StepToHall(), 0);
  StepSeconds(1.0);
  EventManager::Instance()->Send<AccountEvents::SyncAccountSuccess>();
  EXPECT_GT(runtime->GetUserData().GetStatistics().total_app_duration, 1.0f);
  EXPECT_TRUE(saves.empty());

  std::vector<std::string> toasts;
  auto toast = EventManager::Instance()->Listen<UIEvents::ShowPromptText>(
      [&](const UIEvents::ShowPromptText& e) { toasts.push_back(e.text); });
  EventManager::Instance()->Send<GameEvents::PlayerCheating>();
  EXPECT_EQ(toasts, std::vector<std::string>{"Something is not right with this game. Please play fair."});
  EXPECT_TRUE(TableManager::Instance().GetStringByID(GameRuntime::PLAYER_CHEATING_KEY));
}

}  // namespace
