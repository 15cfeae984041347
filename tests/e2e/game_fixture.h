#pragma once

#include <string>

#include "app/game_app.h"
#include "core/deploy_settings.h"
#include "core/game_dialog_base.h"
#include "core/init_task.h"
#include "core/singleton.h"
#include "core/ui_manager.h"
#include "data/project_config.h"
#include "data/tables/table_manager.h"
#include "engine/engine.h"
#include "engine/web/web_client.h"
#include "platform/desktop/desktop_native_plugin.h"
#include "runtime/game_runtime.h"
#include "screens/stack/main_dialog.h"
#include "support/core_scene_test.h"
#include "ui/main_waiting_dialog.h"

namespace qmtest {

// The game as the executable starts it, in-process and headless, from the test's empty data folder,
// with the server origins pointed where the test says. Close() ends it the way the app does (to the
// background, then quit) and keeps the data folder, so a second Boot() is the next launch.
class GameTest : public CoreSceneTest {
 protected:
  GameTest() {
    InitTask::Clear();
    DesktopNativePlugin::Get().ResetForTesting();
  }
  ~GameTest() override {
    Close();
    UseOrigin("http://127.0.0.1:8787");
  }

  static void UseOrigin(const std::string& origin) {
    for (const char* key : {"gameServerOrigin", "loginServerOrigin", "adboxServerOrigin", "otaServerOrigin"}) {
      DeploySettings::SetOverrideForTesting(key, "\"" + origin + "\"");
    }
    ProjectConfig::ReloadForTesting();
  }

  GameRuntime* Boot() { return GameApp::Boot(); }

  void Close() {
    auto& eng = engine::Engine::Get();
    if (GameRuntime::InstanceIfExists()) {
      if (!eng.paused()) eng.SetPaused(true);
      eng.Quit();
    }
    Kill();
  }

  // Ends the run as a kill would: no pause, no quit, nothing saved beyond what is written; what was
  // in flight (web replies, native answers) is gone. The data folder stays for the next Boot().
  void Kill() {
    engine::WebClient::Get().AbortAll();
    GameApp::Uninstall();
    engine::Engine::Get().Reset();
    SingletonRegistry::ResetAllForTesting();
    ForgetProcessState();
  }

  static GameDialogBase* Top() {
    UIManager* ui = UIManager::InstanceIfExists();
    return ui ? ui->GetTop() : nullptr;
  }
  static std::string TopName() {
    GameDialogBase* top = Top();
    return top ? top->DialogName() : std::string("(no dialog)");
  }

  // Frames until the hall is the only dialog; -1 when it is not within `limit`.
  int StepToHall(int limit = 600) {
    for (int frame = 1; frame <= limit; ++frame) {
      Step();
      UIManager* ui = UIManager::InstanceIfExists();
      if (dynamic_cast<MainDialog*>(Top()) && ui->DialogCount() == 1) return frame;
    }
    return -1;
  }

 private:
  // What a new process would not have: start-up tasks, the stand-in's state, the waiting overlay's
  // count, the loaded tables (emptied as they are, not loaded from nothing: that is a load failure
  // and logged as one).
  static void ForgetProcessState() {
    InitTask::Clear();
    DesktopNativePlugin::Get().ResetForTesting();
    MainWaitingDialog::HideWaiting(true);
    for (const auto& [name, table] : TableManager::Instance().Tables()) table->LoadTable("");
  }
};

}  // namespace qmtest
