/*
 * Plays the game by itself by asking the top dialog for a step at a fixed interval. The coroutine
 * starts at registration and keeps looping; the events only flip a flag that StepOnce tests on
 * each pass, so switching on or off never restarts it. AutoPlayStarter polls until loading is
 * complete, sends the start event once and destroys its own object.
 */
#include "runtime/ai_logic.h"

#include "core/ai_events.h"
#include "core/game_dialog_base.h"
#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/ui_manager.h"
#include "data/project_config.h"
#include "engine/log.h"
#include "platform/desktop/desktop_test_layers.h"
#include "runtime/game_runtime.h"

void AILogic::registerEvents() {
  EventRegistrar holder = GetEventComp();
  holder->Listen<AIEvents::StartAutoPlay>([this](const AIEvents::StartAutoPlay&) { isAutoPlayEnabled = true; });
  holder->Listen<AIEvents::StopAutoPlay>([this](const AIEvents::StopAutoPlay&) { isAutoPlayEnabled = false; });
  holder->Listen<AIEvents::CurrentAutoPlayState>([this](const AIEvents::CurrentAutoPlayState& e) {
    if (e.onResult) e.onResult(isAutoPlayEnabled);
  });
  StartCoroutine(DoAutoPlay());
}

bool AILogic::StepOnce() {
  if (!isAutoPlayEnabled) return false;
  // The stand-in's video, ad and pay sheet lie over every dialog and answer before the game goes on.
  if (DesktopTestLayers::StepAutoPlay()) return true;
  UIManager* ui = UIManager::InstanceIfExists();
  GameDialogBase* top = ui ? ui->GetTop(0) : nullptr;
  // A dialog in the middle of its animation or closed to touches gets no step; the next pass asks
  // again.
  if (!top || top->IsOpening || top->IsClosing || !top->IsTouchEnabled()) return false;
  top->DoAIStep({});
  return true;
}

engine::Task AILogic::DoAutoPlay() {
  while (true) {
    StepOnce();
    co_await engine::WaitForSeconds(executeInterval);
  }
}

AutoPlayStarter* AutoPlayStarter::Create() {
  return engine::GameObject::Create("AutoPlayStarter")->AddComponent<AutoPlayStarter>();
}

void AutoPlayStarter::Update() {
  if constexpr (ProjectConfig::BUILD_MODE != BuildMode::Debug) {
    engine::Log::Warning("AI", "auto-play exists only in a Debug build");
    engine::Destroy(gameObject());
    return;
  }
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  if (!runtime || !runtime->LoadingComplete()) return;
  // The logic has to exist before the start event goes out, because its listener is what sets the
  // flag.
  if (!runtime->GetComponentInChildren<AILogic>()) runtime->AddLogic<AILogic>();
  engine::Log::Info("AI", "loading finished: auto-play on");
  EventManager::Instance()->Send(AIEvents::StartAutoPlay::Create());
  engine::Destroy(gameObject());
}

namespace AIStep {

// The coins are added before the press, so the hint's handler already finds them in the balance.
// An empty pressHint still counts as a step taken.
bool PuzzleHint(bool inPlayState, bool hintUsable, int coins, const std::function<void()>& pressHint) {
  if (!inPlayState || !hintUsable) return false;
  if (GameRuntime* runtime = GameRuntime::InstanceIfExists()) runtime->GetUserData().AddCoin(coins, DEBUG_COIN_REASON);
  if (pressHint) pressHint();
  return true;
}

// Equal numbers mean there is no further level, so continue is left unpressed and no step is
// reported.
bool LevelClear(int nextLevel, int clearedLevel, const std::function<void()>& pressContinue) {
  if (nextLevel == clearedLevel) return false;
  if (pressContinue) pressContinue();
  return true;
}

}  // namespace AIStep
