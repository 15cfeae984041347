/*
 * Shows the energy balance and puts the timer in one of three states: no refill step, counting
 * down, or full. Awake subscribes to the update events, draws once, joins the stack of displays
 * and installs the position hook; OnDestroy leaves the stack. When the countdown ends it only asks
 * the runtime to refresh the energy; the view redraws when an update event arrives.
 */
#include "ui/game_energy_view.h"

#include <algorithm>
#include <string>

#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "data/localization_manager.h"
#include "data/tables/table_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "runtime/audio_manager.h"
#include "engine/transform.h"
#include "runtime/game_runtime.h"
#include "runtime/runtime_hooks.h"
#include "ui/expiration_timer.h"
#include "ui/game_money_view.h"

GameEnergyView* GameEnergyView::Current() {
  // Dead references are dropped first, so the last entry is a live display or the stack is empty.
  std::erase_if(GameEnergyViewStack, [](const auto& ref) { return !ref.Get(); });
  return GameEnergyViewStack.empty() ? nullptr : GameEnergyViewStack.back().Get();
}

void GameEnergyView::Awake() {
  EventRegistrar events = GetEventComp();
  // Each event of this kind redraws the balance; the pulse is added for ZoomInOut alone.
  events->Listen<UIEvents::UpdateEnergyUI>([this](const UIEvents::UpdateEnergyUI& e) {
    UpdateEnergyUI();
    if (e.type == UIEvents::UpdateEnergyUI::UpdateType::ZoomInOut && energyText)
      ZoomInOut(this, energyText->transform(), tween);
  });
  events->Listen<UIEvents::UpdateUIImmediately>([this](const UIEvents::UpdateUIImmediately&) { UpdateEnergyUI(); });
  UpdateEnergyUI();
  if (energyButton) {
    // The listener checks this reference before the call, so a click that outlives the view does
    // nothing.
    engine::Ref<GameEnergyView> self = this;
    energyButton->onClick().AddListener([self] {
      if (self) self->OnEnergyButtonClick();
    });
  }
  GameEnergyViewStack.emplace_back(this);
  // The runtime's flights aim at the newest display; the hook holds nothing that can go away.
  RuntimeHooks::energyIconWorldPosition = []() -> std::optional<engine::Vector3> {
    // Looked up at each call, so when the newest display is destroyed the one before it becomes
    // the target. A display without an icon offers its own position.
    const GameEnergyView* view = Current();
    if (!view) return std::nullopt;
    return view->iconTrans ? view->iconTrans->position() : view->transform()->position();
  };
}

void GameEnergyView::OnDestroy() {
  tween.Kill(false);
  std::erase_if(GameEnergyViewStack, [this](const auto& ref) { return !ref.Get() || ref.Get() == this; });
}

void GameEnergyView::UpdateEnergyUI() {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  if (!runtime) return;
  UserData& data = runtime->GetUserData();
  const int energy = data.Energy();
  SetEnergy(energy);
  auto row = TableManager::Instance().GetGameConfigByID(1);
  // Without a config row both values are 0, so a balance of 0 or more takes the last branch.
  const int limit = row ? row->LightningRecoverlimitCount() : 0;
  const int step = row ? row->LightningRecoverTime() : 0;
  if (energy < limit && step <= 0) {
    // No refill step: nothing to count down to (the runtime logs the bad tuning row).
    if (timer) timer->StopTiming();
    if (timerText) timerText->SetText("");
  } else if (energy < limit) {
    if (ExpirationTimer* t = timer.Get()) {
      // Counting from the stored time keeps the progress made before this redraw: a stored
      // 12:00:00 with a step of 600 ends at 12:10:00, whenever the view is drawn.
      const DateTime end = DateTime::FromUtc(data.GetLastEnergyTime()).AddSeconds(step);
      // Uses minutes and seconds on the server clock. If the end has already passed, Init runs the
      // action before it returns, so RefreshEnergy can be called from inside this method.
      t->Init(
          end,
          [] {
            if (GameRuntime* r = GameRuntime::InstanceIfExists()) r->RefreshEnergy();
          },
          false, true);
    }
  } else {
    // StopTiming also clears the run flag, so activating the timer's object later does not restart
    // an old countdown.
    if (timer) timer->StopTiming();
    LocalizationManager* l10n = LocalizationManager::Instance();
    // With no localization manager the key itself is shown.
    if (timerText) timerText->SetText(l10n ? l10n->Translate("TID_UI_FULL") : "TID_UI_FULL");
  }
}

void GameEnergyView::SetEnergy(int value) {
  if (energyText) energyText->SetText(std::to_string(value));
}

void GameEnergyView::OnEnergyButtonClick() {
  if (AudioManager* audio = AudioManager::InstanceIfExists()) audio->PlaySound("click", 1.0f);
  EventManager::GlobalSend(SceneEvents::OpenRewardedAdToEnergyDialog::Create("game_energy_view", nullptr, nullptr));
}
