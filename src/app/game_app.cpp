#include "app/game_app.h"

#include "modes/wordlink/mode_user_data.h"
#include "runtime/game_runtime.h"
#include "runtime/runtime_hooks.h"
#include "screens/meta/meta_screens.h"
#include "screens/stack/stack_screens.h"
#include "ui/main_waiting_dialog_template.h"

void GameApp::Install() {
  RuntimeHooks::registerTemplates = [] {
    UIDialogs::Register();
    StackScreens::Register();
    MetaScreens::Register();
  };
  ModeUserData::SetProvider([]() -> UserData* {
    GameRuntime* runtime = GameRuntime::InstanceIfExists();
    return runtime ? &runtime->GetUserData() : nullptr;
  });
}

GameRuntime* GameApp::Boot() {
  Install();
  GameRuntime::EnableStartUp(true);
  return GameRuntime::Instance();
}

void GameApp::Uninstall() {
  GameRuntime::EnableStartUp(false);
  RuntimeHooks::registerTemplates = nullptr;
  RuntimeHooks::loadFloatLayers = nullptr;
  RuntimeHooks::loadDebugLayer = nullptr;
  ModeUserData::SetProvider(nullptr);
}
