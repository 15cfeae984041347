#pragma once

#include "core/logic_base.h"
#include "core/user_data_events.h"
#include "engine/task.h"

class UserData;

// Writes the player data to the user-data file and to the cloud. It never decides what changed: the
// data's dirty notification sets both flags, and two real-time timers save when their flag is set,
// locally within a second and to the cloud within twenty. The page-tracking fold that comes with each
// save marks the data dirty too; that mark is the save's own and does not ask for another save, so
// an idle game writes nothing. A failed upload keeps the cloud flag set and is sent again, and only
// one upload is in flight at a time (an older copy never lands after a newer one). Quitting writes a
// pending change at once.
//
// A local write that does not reach the disk keeps the data dirty, so the next tick and the quit save
// try again; the same tick writes again every other saved file whose write was refused (the account,
// a level snapshot, a mode's record). While any write fails the player is told once, with one toast.
class UserDataLogic : public LogicBase {
 public:
  static constexpr float AUTO_SAVE_TO_LOCAL_INTERVAL = 1.0f;
  static constexpr float AUTO_SAVE_TO_SERVER_INTERVAL = 20.0f;
  static constexpr const char* SAVE_FAILED_KEY = "TID_CODE_SAVE_FAILED";

  // True when the data reached the disk; a refused write leaves the data dirty.
  bool ForceSaveToLocal();
  void ForceSaveToServer();
  [[nodiscard]] bool DoSaveToLocal();
  void DoSaveToServer();

  bool DirtyLocal() const { return dirtyLocal; }
  bool DirtyServer() const { return dirtyServer; }
  // An upload is waiting for its reply.
  bool Uploading() const { return uploading_; }

 protected:
  void registerEvents() override;
  void Awake() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

 private:
  engine::Task AutoSaveToLocal();
  engine::Task AutoSaveToServer();
  void OnForceSave(const UserDataEvents::ForceSaveUserData& e);
  // The runtime's page-tracking fold (a counted change).
  void RecordPageTrackerData();
  // Writes again what the disk refused before and tells the player when writes start failing.
  void RetryRefusedSaves();

  bool dirtyLocal = false;
  bool dirtyServer = false;
  bool uploading_ = false;
  // The player has been told that saves fail; told again only after they worked in between.
  bool toldSavesFail_ = false;
  int dirtyListener_ = 0;
  UserData* listenedData_ = nullptr;
};
