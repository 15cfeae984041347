#include "runtime/user_data_logic.h"

#include <gtest/gtest.h>

#include "core/event_manager.h"
#include "core/file_util_ex.h"
#include "data/account_events.h"
#include "data/user_data.h"
#include "engine/engine.h"
#include "runtime/game_runtime.h"
#include "core/ui_events.h"
#include "support/core_scene_test.h"
#include "support/full_disk.h"
#include "support/log_recorder.h"

namespace {

using SaveType = UserDataEvents::ForceSaveUserData::SaveType;

// The saving logic on the runtime object; uploads go to a stand-in of the account logic that
// stores them at once, and local writes are seen by taking the file away after each look.
class UserDataLogicTest : public qmtest::CoreSceneTest {
 protected:
  UserDataLogicTest() {
    runtime = GameRuntime::Instance();
    EventManager::Instance()->Listen<AccountEvents::SaveCloudUserData>(
        [this](const AccountEvents::SaveCloudUserData& e) {
          ++uploads;
          if (e.callback) e.callback(uploadStored);
        });
    logic = runtime->AddLogic<UserDataLogic>();
  }
  void LogIn() {
    Account a = runtime->GetAccount();
    a.SetUserId(7);
    a.SetIsLogin(true);
    runtime->SetAccount(a);
  }
  // Whether the file was written since the last look.
  bool Written() {
    const std::string path = GameRuntime::GetUserDataFilePath();
    const bool written = FileUtilEx::CheckFileExits(path);
    FileUtilEx::DelFile(path);
    return written;
  }
  void Change() { runtime->GetUserData().AddCoin(1, "test"); }

  GameRuntime* runtime = nullptr;
  UserDataLogic* logic = nullptr;
  int uploads = 0;
  bool uploadStored = true;
};

TEST_F(UserDataLogicTest, ManyChangesInASecondCostOneWriteAndAnIdleGameWritesNothing) {
  Step();
  EXPECT_FALSE(Written());
  for (int i = 0; i < 10; ++i) {
    Change();
    StepSeconds(0.05);
  }
  StepSeconds(1.1);
  EXPECT_TRUE(Written());
  StepSeconds(1.1);
  EXPECT_FALSE(Written()) << "the save's own statistics fold is no change to save";
  StepSeconds(45);
  EXPECT_FALSE(Written());
  EXPECT_EQ(uploads, 0) << "not logged in: no upload";
  EXPECT_FALSE(logic->DirtyServer());
}

TEST_F(UserDataLogicTest, ALoggedInPlayersChangeIsUploadedOnTheTwentySecondTick) {
  LogIn();
  StepSeconds(UserDataLogic::AUTO_SAVE_TO_SERVER_INTERVAL + 0.5);  // past the first tick
  Change();
  StepSeconds(1.1);
  EXPECT_TRUE(Written());
  EXPECT_EQ(uploads, 0) << "the cloud waits for its own tick";
  StepSeconds(UserDataLogic::AUTO_SAVE_TO_SERVER_INTERVAL);
  EXPECT_EQ(uploads, 1);
  // Every save folds the page statistics in, a counted change: while logged in, an idle game
  // uploads on every tick and writes the file within a second after each upload.
  for (int upload = 2; upload <= 4; ++upload) {
    EXPECT_TRUE(Written()) << "upload " << upload - 1;
    StepSeconds(UserDataLogic::AUTO_SAVE_TO_SERVER_INTERVAL);
    EXPECT_EQ(uploads, upload);
  }
  // A refused upload stays due.
  uploadStored = false;
  StepSeconds(UserDataLogic::AUTO_SAVE_TO_SERVER_INTERVAL);
  EXPECT_EQ(uploads, 5);
  EXPECT_TRUE(logic->DirtyServer());
  uploadStored = true;
  StepSeconds(UserDataLogic::AUTO_SAVE_TO_SERVER_INTERVAL);
  EXPECT_EQ(uploads, 6);
}

TEST_F(UserDataLogicTest, ForcedSavesByType) {
  struct Case {
    int type;
    bool loggedIn;
    bool written;
    int uploads;
  };
  const Case cases[] = {
      {0, true, true, 0}, {1, true, false, 1}, {2, true, true, 1}, {2, false, true, 0}, {7, true, false, 0},
  };
  Step();
  for (const Case& c : cases) {
    runtime->GetAccount().SetIsLogin(c.loggedIn);
    uploads = 0;
    Written();
    EventManager::GlobalSend(UserDataEvents::ForceSaveUserData::Create(static_cast<SaveType>(c.type)));
    EXPECT_EQ(Written(), c.written) << "type " << c.type;
    EXPECT_EQ(uploads, c.uploads) << "type " << c.type;
  }
}

TEST_F(UserDataLogicTest, QuittingWritesAPendingChange) {
  Step();
  Change();
  engine::Engine::Get().Quit();
  UserData saved;
  saved.LoadFromFile(GameRuntime::GetUserDataFilePath());
  EXPECT_EQ(saved.Coin(), runtime->GetUserData().Coin());
  EXPECT_TRUE(Written());
}

TEST_F(UserDataLogicTest, APauseSavesOnlyAfterLoading) {
  Step();
  engine::Engine::Get().SetPaused(true);
  EXPECT_FALSE(Written());
  engine::Engine::Get().SetPaused(false);
  runtime->SetLoadingComplete(true);
  engine::Engine::Get().SetPaused(true);
  EXPECT_TRUE(Written());
}

// A full disk: the game runs on with the coins in memory, the file keeps what was saved before, the
// player is told once however long it lasts, and everything is written once space returns; a write
// still refused at quit is tried there too. The account record refused meanwhile follows it.
TEST_F(UserDataLogicTest, AFullDiskKeepsEveryChangeDueAndTellsThePlayerOnce) {
  std::vector<std::string> toasts;
  auto probe = EventManager::Instance()->Listen<UIEvents::ShowPromptText>(
      [&](const UIEvents::ShowPromptText& e) { toasts.push_back(e.text); });
  Step();
  Change();
  StepSeconds(1.1);
  const int saved = runtime->GetUserData().Coin();
  qmtest::FullDisk disk;
  qmtest::LogRecorder log;
  runtime->GetUserData().AddCoin(41, "test");
  LogIn();  // the account record is refused too
  StepSeconds(10);
  EXPECT_TRUE(logic->DirtyLocal()) << "a refused write stays due";
  EXPECT_EQ(toasts.size(), 1u);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 2) << "one line per refused file, not one per tick";
  UserData onDisk;
  onDisk.LoadFromFile(GameRuntime::GetUserDataFilePath());
  EXPECT_EQ(onDisk.Coin(), saved);

  disk.SetFull(false);
  StepSeconds(1.1);
  EXPECT_FALSE(logic->DirtyLocal());
  onDisk.LoadFromFile(GameRuntime::GetUserDataFilePath());
  EXPECT_EQ(onDisk.Coin(), saved + 41);
  Account account;
  account.LoadFromFile(GameRuntime::GetAccountFilePath());
  EXPECT_EQ(account.UserId(), 7);
  EXPECT_EQ(FileUtilEx::FailingSaves(), 0u);

  // A second spell of refusals is told again; the quit save tries once more and is heard.
  disk.SetFull(true);
  Change();
  StepSeconds(2.1);
  EXPECT_EQ(toasts.size(), 2u);
  disk.SetFull(false);
  engine::Engine::Get().Quit();
  onDisk.LoadFromFile(GameRuntime::GetUserDataFilePath());
  EXPECT_EQ(onDisk.Coin(), saved + 42);
}

}  // namespace
