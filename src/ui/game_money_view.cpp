/*
 * Keeps the coin number up to date from events and tells the runtime where flying coins should
 * land. A coin event shows the value it carries, while Awake and the general refresh read the
 * balance from the user data, so the number can differ from the balance while coins are in flight.
 * ZoomInOut is a free function because the energy display pulses with it too.
 */
#include "ui/game_money_view.h"

#include <algorithm>
#include <string>

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/game_utils.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "engine/transform.h"
#include "engine/tween/tweens.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "runtime/audio_manager.h"
#include "engine/transform.h"
#include "runtime/game_runtime.h"
#include "runtime/runtime_hooks.h"

void ZoomInOut(engine::Component* owner, engine::Transform* trans, engine::Tween& tween) {
  // The caller keeps the tween, so each display drops only its own overlapping pulses.
  if (tween.IsActive() || !trans || !owner) return;
  engine::Sequence seq = engine::Tweens::CreateSequence(owner);
  // Both targets are absolute scales, so a finished pulse rests at 1.0 whatever scale it began
  // from.
  seq.Append(engine::Tweens::Scale(trans, 1.1f, 0.05f)).Append(engine::Tweens::Scale(trans, 1.0f, 0.05f));
  tween = seq;
}

GameMoneyView* GameMoneyView::Current() {
  // Destroyed displays leave null references behind; removing them makes the last entry the newest
  // live one.
  std::erase_if(GameMoneyViewStack, [](const auto& ref) { return !ref.Get(); });
  return GameMoneyViewStack.empty() ? nullptr : GameMoneyViewStack.back().Get();
}

void GameMoneyView::Awake() {
  EventRegistrar events = GetEventComp();
  events->Listen<UIEvents::UpdateCoinUI>([this](const UIEvents::UpdateCoinUI& e) {
    using Type = UIEvents::UpdateCoinUI::UpdateType;
    // Immediately changes the number and nothing else; a type other than these two leaves the
    // display as it is.
    if (e.type == Type::Immediately) {
      SetMoney(e.value);
    } else if (e.type == Type::ZoomInOut) {
      SetMoney(e.value);
      if (moneyText) ZoomInOut(this, moneyText->transform(), tween);
      // Asked for at every ZoomInOut event, as is the sound, even when the pulse above is dropped
      // because one is still running. The final coin gets its own animation suffix.
      if (iconTrans) GameUtils::PlayAnimWithSuffix(iconTrans->gameObject(), e.isLast ? "-last" : "-hit");
      if (AudioManager* audio = AudioManager::InstanceIfExists()) audio->PlaySound("e_ui_fly_coin", 1.0f);
    }
  });
  events->Listen<UIEvents::UpdateUIImmediately>([this](const UIEvents::UpdateUIImmediately&) {
    if (GameRuntime* runtime = GameRuntime::InstanceIfExists()) SetMoney(runtime->GetUserData().Coin());
  });
  if (GameRuntime* runtime = GameRuntime::InstanceIfExists()) SetMoney(runtime->GetUserData().Coin());
  if (coinButton) {
    // Held by the listener in place of a bare `this`, so a click after the view is gone is
    // ignored.
    engine::Ref<GameMoneyView> self = this;
    coinButton->onClick().AddListener([self] {
      if (self) self->OnCoinButtonClick();
    });
  }
  GameMoneyViewStack.emplace_back(this);
  // The runtime's flights aim at the newest display; the hook holds nothing that can go away.
  RuntimeHooks::coinIconWorldPosition = []() -> std::optional<engine::Vector3> {
    // Resolved at call time rather than captured, so the hook follows displays as they come and
    // go, and gives no position when none is left.
    const GameMoneyView* view = Current();
    if (!view) return std::nullopt;
    return view->iconTrans ? view->iconTrans->position() : view->transform()->position();
  };
}

void GameMoneyView::OnDestroy() {
  tween.Kill(false);
  // Matches by object, not by place in the stack, since displays may be destroyed in any order.
  std::erase_if(GameMoneyViewStack, [this](const auto& ref) { return !ref.Get() || ref.Get() == this; });
}

void GameMoneyView::SetMoney(int value) {
  if (moneyText) moneyText->SetText(std::to_string(value));
}

void GameMoneyView::OnCoinButtonClick() {
  if (AudioManager* audio = AudioManager::InstanceIfExists()) audio->PlaySound("click", 1.0f);
  EventManager::GlobalSend(BIEvents::LogTapBtn::Create(BIEvents::LogTapBtn::Reason::SHOP));
  EventManager::GlobalSend(SceneEvents::OpenShopDialog::Create());
}
