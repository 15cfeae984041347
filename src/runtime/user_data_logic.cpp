#include "runtime/user_data_logic.h"

#include "core/file_util_ex.h"
#include "core/game_event_component.h"
#include "core/ui_events.h"
#include "data/account_events.h"
#include "data/user_data.h"
#include "engine/log.h"
#include "runtime/game_runtime.h"

using SaveType = UserDataEvents::ForceSaveUserData::SaveType;

void UserDataLogic::Awake() {
  LogicBase::Awake();
  if (GameRuntime* runtime = GameRuntime::InstanceIfExists()) {
    listenedData_ = &runtime->GetUserData();
    dirtyListener_ = listenedData_->AddDirtyListener([this] {
      dirtyLocal = true;
      dirtyServer = true;
    });
  }
  StartCoroutine(AutoSaveToLocal());
  StartCoroutine(AutoSaveToServer());
}

void UserDataLogic::OnDestroy() {
  // The runtime (and its data) may already be going: only a live runtime's data is touched.
  if (listenedData_ && GameRuntime::InstanceIfExists()) listenedData_->RemoveDirtyListener(dirtyListener_);
  listenedData_ = nullptr;
}

void UserDataLogic::registerEvents() {
  GetEventComp()->Listen<UserDataEvents::ForceSaveUserData>(
      [this](const UserDataEvents::ForceSaveUserData& e) { OnForceSave(e); });
}

engine::Task UserDataLogic::AutoSaveToLocal() {
  while (true) {
    if (dirtyLocal) ForceSaveToLocal();
    RetryRefusedSaves();
    co_await engine::WaitForSecondsRealtime(AUTO_SAVE_TO_LOCAL_INTERVAL);
  }
}

engine::Task UserDataLogic::AutoSaveToServer() {
  while (true) {
    if (dirtyServer && !uploading_) ForceSaveToServer();
    co_await engine::WaitForSecondsRealtime(AUTO_SAVE_TO_SERVER_INTERVAL);
  }
}

void UserDataLogic::OnForceSave(const UserDataEvents::ForceSaveUserData& e) {
  if (e.type == SaveType::Local || e.type == SaveType::LocalAndServer) {
    const bool kept = ForceSaveToLocal();
    if (e.onLocalWritten) e.onLocalWritten(kept);
  }
  if (e.type == SaveType::Server || e.type == SaveType::LocalAndServer) ForceSaveToServer();
}

bool UserDataLogic::ForceSaveToLocal() {
  // Cleared only once the file holds the data: a refused write stays due for the next tick and the quit.
  // Cleared after the write, too: the write's own statistics fold marks the data dirty, and that must
  // not bring the next write a second later. It leaves the cloud flag set, as each upload leaves this
  // one: a logged-in game uploads every tick and writes the file within a second after each upload.
  const bool saved = DoSaveToLocal();
  if (saved) dirtyLocal = false;
  return saved;
}

void UserDataLogic::RetryRefusedSaves() {
  const std::size_t failing = FileUtilEx::FailingSaves() > 0 ? FileUtilEx::RetryFailedSaves() : 0;
  if (failing == 0) {
    if (toldSavesFail_) engine::Log::Info("UserData", "saves reach the disk again");
    toldSavesFail_ = false;
    return;
  }
  if (toldSavesFail_) return;
  toldSavesFail_ = true;
  engine::Log::Warning("UserData", std::to_string(failing) + " saved files cannot be written; telling the player");
  GetEventComp()->Send(UIEvents::ShowPromptText::Create(GameRuntime::Localized(
      SAVE_FAILED_KEY,
      "Your progress cannot be saved right now. Free some space on your device; the game keeps trying.")));
}

// The flag is cleared first: an upload that has to wait for the one in flight sets it again.
void UserDataLogic::ForceSaveToServer() {
  dirtyServer = false;
  DoSaveToServer();
}

void UserDataLogic::RecordPageTrackerData() {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  if (!runtime) return;
  runtime->RecordPageTrackerData();
}

bool UserDataLogic::DoSaveToLocal() {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  if (!runtime) return false;
  RecordPageTrackerData();
  return runtime->GetUserData().SaveToFile(GameRuntime::GetUserDataFilePath());
}

void UserDataLogic::DoSaveToServer() {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  if (!runtime || !runtime->GetAccount().IsLogin()) return;
  if (uploading_) {
    // The copy in flight is older than this one: it goes once that reply is in.
    dirtyServer = true;
    return;
  }
  EventManager* bus = GetEventComp()->eventManager();
  if (!bus || bus->ListenerCount(EventTypeOf<AccountEvents::SaveCloudUserData>()) == 0) return;
  RecordPageTrackerData();
  uploading_ = true;
  engine::Ref<UserDataLogic> self(this);
  GetEventComp()->Send(
      AccountEvents::SaveCloudUserData::Create(&runtime->GetAccount(), &runtime->GetUserData(), [self](bool stored) {
        UserDataLogic* me = self.Get();
        if (!me) return;
        me->uploading_ = false;
        if (!stored) me->dirtyServer = true;
      }));
}

void UserDataLogic::OnApplicationQuit() {
  if (dirtyLocal) {
    engine::Log::Info("UserData", "saving the player data on quit");
    if (!ForceSaveToLocal()) engine::Log::Error("UserData", "the player data could not be saved on quit");
  }
  if (FileUtilEx::FailingSaves() > 0 && FileUtilEx::RetryFailedSaves() > 0)
    engine::Log::Error("UserData", "saved files still refused on quit");
}
