/*
 * Ties the runtime to the screens, layers and player data above it through callbacks. Install only
 * hands these callbacks over; the templates and layers inside them are built when the runtime
 * calls the hooks. Boot relies on that by installing first and asking for the runtime last, and
 * Uninstall takes back the same set. The callbacks look their manager or runtime up on each call,
 * so they hold no pointer that could go stale.
 */
#include "app/game_app.h"

#include "app/autoplay_hall_step.h"
#include "modes/wordlink/rules/mode_user_data.h"
#include "modes/wordlink/word_link_screens.h"
#include "runtime/ai_logic.h"
#include "runtime/bg_manager.h"
#include "runtime/game_runtime.h"
#include "runtime/runtime_hooks.h"
#include "screens/meta/common_debug_layer.h"
#include "screens/meta/main_skin_display_dialog.h"
#include "screens/meta/meta_screens.h"
#include "modes/spell/spell_screens.h"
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
    WordLinkScreens::Register();
    SpellScreens::Register();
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
  // The skin preview changes and renders backgrounds through the background manager.
  MainSkinDisplayDialog::SetBackgroundService({
      [] {
        BGManager* bg = BGManager::InstanceIfExists();
        // Without a manager no change can be under way, so the answer is false.
        return bg && bg->IsChanging();
      },
      [](const BGInfo& to, std::function<void(int)> done) {
        BGManager* bg = BGManager::InstanceIfExists();
        if (!bg) {
          // Answers at once with the id asked for, so that a caller waiting for the change still
          // gets its reply.
          done(to.id);
          return;
        }
        // Passes on the id of the background the manager reports as shown, which need not be read
        // from the request. The inner lambda holds its own copy of the callback, so it may run
        // after this call has returned.
        bg->ChangeToBackgroud(to, BGChangeAnimType::Immediately, [done](const BGInfo& shown) { done(shown.id); });
      },
      [](const BGInfo& info, std::function<void(std::shared_ptr<engine::RenderTexture>)> onPreview) {
        if (BGManager* bg = BGManager::InstanceIfExists()) {
          bg->ShowPreviewBg(info, std::move(onPreview));
        } else if (onPreview) {
          // A null texture tells the caller that there is no preview.
          onPreview(nullptr);
        }
      },
      [] {
        if (BGManager* bg = BGManager::InstanceIfExists()) bg->HidePreviewBG();
      },
  });
  RuntimeHooks::loadDebugLayer = [] { CommonDebugLayer::Load(); };
  ModeUserData::SetProvider([]() -> UserData* {
    GameRuntime* runtime = GameRuntime::InstanceIfExists();
    // Null while no runtime exists, so users of the provider must allow for having no player data.
    return runtime ? &runtime->GetUserData() : nullptr;
  });
}

GameRuntime* GameApp::Boot() {
  Install();
  // The switch and the hooks must both be set before Instance, since the start-up reads them once
  // the object runs.
  GameRuntime::EnableStartUp(true);
  return GameRuntime::Instance();
}

// Can be called before loading ends: the hall step does nothing until AILogic reports auto-play as
// enabled.
void GameApp::StartAutoPlay() {
  AutoPlayStarter::Create();
  AutoPlayHallStep::Create();
}

// Leaves an existing runtime object alone; only the start-up switch and the callbacks are reset.
void GameApp::Uninstall() {
  GameRuntime::EnableStartUp(false);
  RuntimeHooks::registerTemplates = nullptr;
  RuntimeHooks::loadFloatLayers = nullptr;
  RuntimeHooks::loadDebugLayer = nullptr;
  ModeUserData::SetProvider(nullptr);
  MainSkinDisplayDialog::SetBackgroundService({});
}
