/*
 * Runs a countdown frame by frame and, when it is used up, makes one move for the automatic player
 * in the hall. The move depends on the AILogic found under the runtime and on the dialog that
 * UIManager gives as top.
 */
#include "app/autoplay_hall_step.h"

#include "core/ai_events.h"
#include "core/event_manager.h"
#include "core/scene_events.h"
#include "core/ui_manager.h"
#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/time.h"
#include "runtime/ai_logic.h"
#include "runtime/game_runtime.h"
#include "screens/stack/main_dialog.h"

AutoPlayHallStep* AutoPlayHallStep::Create() {
  return engine::GameObject::Create("AutoPlayHallStep")->AddComponent<AutoPlayHallStep>();
}

void AutoPlayHallStep::Update() {
  // With auto-play off the countdown stays at or below zero, so the lookups below repeat every
  // frame and the first move comes without a wait.
  untilNext_ -= engine::Time::deltaTime();
  if (untilNext_ > 0.0) return;
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  AILogic* ai = runtime ? runtime->GetComponentInChildren<AILogic>() : nullptr;
  if (!ai || !ai->isAutoPlayEnabled) return;
  // Refilled before the hall is checked: a turn that finds it opening, closing or covered is
  // spent, and the next try comes a full interval later.
  untilNext_ = ai->executeInterval;
  UIManager* ui = UIManager::InstanceIfExists();
  auto* hall = dynamic_cast<MainDialog*>(ui ? ui->GetTop(0) : nullptr);
  if (!hall || hall->IsOpening || hall->IsClosing || !hall->IsTouchEnabled()) return;
  if (engine::Random::Range(0, SHOP_VISIT_ODDS) == 0) {
    EventManager::GlobalSend(SceneEvents::SwitchToMainShopDialog::Create(ShiftDir::None));
    return;
  }
  hall->OnWordStackButtonClick();
}
