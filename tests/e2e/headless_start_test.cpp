#include <gtest/gtest.h>

#include <string>

#include "app/game_app.h"
#include "core/deploy_settings.h"
#include "core/init_task.h"
#include "core/ui_manager.h"
#include "data/project_config.h"
#include "engine/web/web_client.h"
#include "platform/desktop/desktop_native_plugin.h"
#include "runtime/account_logic.h"
#include "data/tables/table_manager.h"
#include "runtime/game_runtime.h"
#include "screens/stack/main_dialog.h"
#include "server/server_fixture.h"
#include "support/core_scene_test.h"
#include "support/loopback_http_server.h"

namespace {

// The game as the executable starts it, headless, from an empty data folder, with the server origins
// pointed where the test says.
class HeadlessStartTest : public qmtest::CoreSceneTest {
 protected:
  HeadlessStartTest() {
    InitTask::Clear();
    DesktopNativePlugin::Get().ResetForTesting();
  }
  ~HeadlessStartTest() override {
    engine::WebClient::Get().AbortAll();
    GameApp::Uninstall();
    engine::Engine::Get().Reset();
    InitTask::Clear();
    DesktopNativePlugin::Get().ResetForTesting();
    UseOrigin("http://127.0.0.1:8787");
    // The tables are the process's: later tests in this program start from none, as before.
    for (const auto& [name, table] : TableManager::Instance().Tables()) TableManager::Instance().LoadOneTable(name, "");
  }
  static void UseOrigin(const std::string& origin) {
    for (const char* key : {"gameServerOrigin", "loginServerOrigin", "adboxServerOrigin"}) {
      DeploySettings::SetOverrideForTesting(key, "\"" + origin + "\"");
    }
    ProjectConfig::ReloadForTesting();
  }

  GameRuntime* Boot() { return GameApp::Boot(); }
  // Frames until the hall is the only dialog; -1 when it is not within `limit`.
  int StepToHall(int limit = 600) {
    for (int frame = 1; frame <= limit; ++frame) {
      Step();
      UIManager* ui = UIManager::InstanceIfExists();
      GameDialogBase* top = ui ? ui->GetTop() : nullptr;
      if (dynamic_cast<MainDialog*>(top) && ui->DialogCount() == 1) return frame;
    }
    return -1;
  }
};

TEST_F(HeadlessStartTest, ReachesTheHallWithNoServerAnswering) {
  // Port 9 on loopback: nothing listens, every request fails at once.
  UseOrigin("http://127.0.0.1:9");
  GameRuntime* runtime = Boot();
  const int frames = StepToHall();
  ASSERT_GT(frames, 0);
  EXPECT_TRUE(runtime->LoadingComplete());
  EXPECT_EQ(runtime->GetMapData(PuzzleType::MainStack)->chapterDatas.empty(), false);
  EXPECT_FALSE(runtime->GetAccount().IsLogin());
  // The failed login is retried in the background; the hall stays.
  StepSeconds(AccountLogic::RELOGIN_INTERVAL + 1);
  EXPECT_GT(StepToHall(1), 0);
}

TEST_F(HeadlessStartTest, ReachesTheHallAndLogsInWithTheServerRunning) {
  qmtest::ThreadSafeLogRecorder log;
  qmtest::ServerFixture fx;
  ASSERT_TRUE(fx.ok);
  UseOrigin("http://127.0.0.1:" + std::to_string(fx.server->port()));
  GameRuntime* runtime = Boot();
  ASSERT_GT(StepToHall(), 0);
  EXPECT_TRUE(qmtest::PollUntil([&] { return runtime->GetAccount().IsLogin(); }, [this] { Step(); }));
  EXPECT_GT(runtime->GetAccount().UserId(), 0);
  EXPECT_TRUE(runtime->IsRealServerTime());
}

}  // namespace
