#include "app/game_app.h"

#include "modes/wordlink/mode_user_data.h"
#include "runtime/game_runtime.h"
#include "runtime/runtime_hooks.h"
#include "screens/meta/meta_screens.h"
#include "screens/stack/stack_screens.h"
#include "ui/background_stage.h"
#include "ui/combo_layer.h"
#include "ui/common_prompt_layer.h"
#include "ui/common_top_layer.h"
#include "ui/guide_layer.h"
#include "ui/tab_navigation_layer.h"
#include "ui/ui_dialogs.h"

void GameApp::Install() {
  RuntimeHooks::registerTemplates = [] {
    // The background's cameras and transition parts, before any screen asks for a skin.
    BackgroundStage::Build();
    UIDialogs::Register();
    StackScreens::Register();
    MetaScreens::Register();
  };
  // In the order they lie in: the tab bar lowest, then the top bar, the combo layer, the toasts and
  // flights, and the tutorial overlay above them all.
  RuntimeHooks::loadFloatLayers = [] {
    TabNavigationLayer::Load();
    CommonTopLayer::Load();
    ComboLayer::Load();
    CommonPromptLayer::Load();
    GuideLayer::Load();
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
