/*
 * Runs the Shop tab page. Each routed visit clears the auto-play flag and sets up the top bar,
 * then the shared shop content. Auto-play uses that flag to buy once per visit and to leave for
 * the hall on a later step.
 */
#include "screens/meta/main_shop_dialog.h"

#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/scene_events.h"
#include "core/top_button_events.h"
#include "engine/random.h"
#include "runtime/pay_manager.h"
#include "ui/common_top_layer.h"
#include "ui/top_flags.h"

void MainShopDialog::OnSceneRouted(const GameEvent&) {
  autoPlayBought = false;
  Init();
}

void MainShopDialog::Init() {
  InitTopBar();
  BaseShopDialog::Init();
}

void MainShopDialog::InitTopBar() {
  CommonTopLayer::PushState(DialogName(), TopFlags::SHOP_SHOW | TopFlags::SHOP_DISABLE | TopFlags::SETTING_BTN_SHOW);
  GetEventComp()->Listen<TopButtonEvents::SettingButtonClick>(
      [this](const TopButtonEvents::SettingButtonClick& e) { OnSettingButton(e.tag); });
}

void MainShopDialog::DoAIStep(const std::string&) {
  const PayManager* pay = PayManager::InstanceIfExists();
  if (OwesWaiting() || checkShipp || (pay && pay->Paying())) return;
  if (autoPlayBought) {
    EventManager::GlobalSend(SceneEvents::SwitchToGameHallDialog::Create(ShiftDir::None, false));
    return;
  }
  std::vector<engine::Button*> packs;
  for (const auto& item : items) {
    auto* row = item.Get() ? item->GetComponent<ShopCoinsItemView>() : nullptr;
    if (engine::Button* buy = row ? row->PayButton.Get() : nullptr) packs.push_back(buy);
  }
  // Set before the empty check, so a page without coin packs still goes back to the hall on the
  // next step.
  autoPlayBought = true;
  if (packs.empty()) return;
  // Invoking the button's own click sends the purchase down the same path as a tap.
  packs[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(packs.size())))]->onClick().Invoke();
}
