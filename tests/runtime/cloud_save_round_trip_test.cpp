#include <gtest/gtest.h>

#include <filesystem>

#include "core/netwrok_manager.h"
#include "data/user_data.h"
#include "engine/storage.h"
#include "platform/desktop/desktop_native_plugin.h"
#include "platform/platform.h"
#include "runtime/account_logic.h"
#include "runtime/game_runtime.h"
#include "runtime/user_data_logic.h"
#include "support/game_server_round_trip.h"
#include "support/loopback_http_server.h"

namespace {

// A guest on the desktop stand-in against our game server: the progress survives a restart, and a
// fresh data folder holding only the account record gets it back from the cloud.
class CloudSaveRoundTripTest : public qmtest::GameServerRoundTripTest {
 protected:
  // One run of the game up to a finished login, the data loaded from the folder first.
  AccountLogic* Boot() {
    engine::Engine::Get().Reset();
    SingletonRegistry::ResetAllForTesting();
    DesktopNativePlugin::Get().ResetForTesting();
    NetwrokManager::Instance();
    RouteToTheServer();
    auto* platform = engine::GameObject::Create(Platform::OBJECT_NAME)->AddComponent<Platform>();
    platform->InitLoginSdk(ServerHost(), "true");
    GameRuntime* runtime = GameRuntime::Instance();
    runtime->GetAccount().Init(GameRuntime::GetAccountFilePath());
    runtime->GetUserData().Init(GameRuntime::GetUserDataFilePath());
    saver = runtime->AddLogic<UserDataLogic>();
    auto* logic = runtime->AddLogic<AccountLogic>();
    int result = -1;
    logic->Login(Account::kvGuest, [&result](bool r) { result = r; });
    EXPECT_TRUE(qmtest::PollUntil([&] { return result != -1; }, [this] { Step(); }));
    EXPECT_EQ(result, 1);
    return logic;
  }
  int Level() { return GameRuntime::Instance()->GetUserData().GetTotalPassedLevel(); }

  UserDataLogic* saver = nullptr;
};

TEST_F(CloudSaveRoundTripTest, ProgressSurvivesARestartAndComesBackFromTheCloud) {
  ASSERT_TRUE(fx.ok);
  Boot();
  const int userId = GameRuntime::Instance()->GetAccount().UserId();
  ASSERT_GT(userId, 0);
  GameRuntime::Instance()->GetUserData().GetPuzzleRecord(PuzzleType::MainStack)->SetMaxClearLevel(17);
  fx.now += 20 * 17;  // the server takes only progress that could have been played since the account was made
  StepSeconds(UserDataLogic::AUTO_SAVE_TO_SERVER_INTERVAL + 1);
  // The tick's upload is out; its reply is waited for (the data stays due while logged in: each save
  // counts as a change).
  ASSERT_TRUE(qmtest::PollUntil([&] { return !saver->Uploading(); }, [this] { Step(); }));

  Boot();
  EXPECT_EQ(Level(), 17) << "restart";
  EXPECT_EQ(GameRuntime::Instance()->GetAccount().UserId(), userId);

  // A fresh folder with only the account record.
  const auto folder = engine::Storage::PersistentDataPath();
  const auto account = folder / GameRuntime::ACCOUNT_FILE_NAME;
  const auto kept = fx.dir.Path() / "account.kept";
  engine::Engine::Get().Reset();
  std::filesystem::copy_file(account, kept);
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(kept, account);
  Boot();
  EXPECT_EQ(GameRuntime::Instance()->GetAccount().UserId(), userId);
  EXPECT_EQ(Level(), 17) << "from the cloud";
}

}  // namespace
