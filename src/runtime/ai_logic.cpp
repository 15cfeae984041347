#include "runtime/ai_logic.h"

#include "core/ai_events.h"
#include "core/game_dialog_base.h"
#include "core/game_event_component.h"
#include "core/ui_manager.h"

void AILogic::registerEvents() {
  GameEventComponent* holder = GetEventComp();
  holder->Listen<AIEvents::StartAutoPlay>([this](const AIEvents::StartAutoPlay&) { isAutoPlayEnabled = true; });
  holder->Listen<AIEvents::StopAutoPlay>([this](const AIEvents::StopAutoPlay&) { isAutoPlayEnabled = false; });
  holder->Listen<AIEvents::CurrentAutoPlayState>([this](const AIEvents::CurrentAutoPlayState& e) {
    if (e.onResult) e.onResult(isAutoPlayEnabled);
  });
  StartCoroutine(DoAutoPlay());
}

bool AILogic::StepOnce() {
  if (!isAutoPlayEnabled) return false;
  UIManager* ui = UIManager::InstanceIfExists();
  GameDialogBase* top = ui ? ui->GetTop(0) : nullptr;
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
