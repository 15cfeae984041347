/*
 * Runs the shop as a popup over the current screen. Opening pushes a top bar state, listens to the
 * bar's buttons and starts the base shop; leaving pops the bar and the dialog and may schedule a
 * coin offer. The flag topBarPushed pairs each push with one pop, whether the player leaves or
 * another screen clears the dialog away.
 */
#include "screens/meta/pop_shop_dialog.h"

#include "core/game_event_component.h"
#include "core/scene_events.h"
#include "core/top_button_events.h"
#include "core/ui_manager.h"
#include "data/tables/table_manager.h"
#include "runtime/game_runtime.h"
#include "runtime/pay_manager.h"
#include "ui/common_top_layer.h"
#include "ui/top_flags.h"

void PopShopDialog::OnSceneRouted(const GameEvent&) { Init(); }

void PopShopDialog::Init() {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  // Read before InitTopBar, which decides by it whether the bar shows energy.
  isEnergyMode = runtime && runtime->IsEnergyMode();
  InitTopBar();
  BaseShopDialog::Init();
}

void PopShopDialog::InitTopBar() {
  int state = TopFlags::SHOP_SHOW | TopFlags::SHOP_DISABLE | TopFlags::SETTING_BTN_SHOW | TopFlags::BACK_BTN_SHOW;
  if (isEnergyMode) state |= TopFlags::ENERGY_SHOW;
  CommonTopLayer::PushState(DialogName(), state);
  topBarPushed = true;
  GetEventComp()->Listen<TopButtonEvents::BackButtonClick>([this](const TopButtonEvents::BackButtonClick& e) {
    // The tag names the dialog the click is meant for; clicks for others are ignored.
    if (e.tag == DialogName()) ExitDialog();
  });
  GetEventComp()->Listen<TopButtonEvents::SettingButtonClick>(
      [this](const TopButtonEvents::SettingButtonClick& e) { OnSettingButton(e.tag); });
}

void PopShopDialog::ExitDialog() {
  // A second back click during closing must not pop the dialog or schedule the offer again.
  if (IsClosing) return;
  PlayCloseAnim();
  PlayExitAnim();
}

void PopShopDialog::PlayExitAnim() {
  PopTopBar();
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  if (!bought && runtime) {
    const UserData& user = runtime->GetUserData();
    auto config = TableManager::Instance().GetGameConfigByID(1);
    // With a threshold of 500, a payer holding 500 coins gets no offer, one holding 499 does, and
    // so does anyone who never paid. Without the config row payers get it too.
    const bool richPayer = user.HasIAP() && config && user.Coin() >= config->PUserRv();
    // The offer outlives this dialog, so the purchase service owns its delay.
    if (!richPayer) {
      if (PayManager* pay = PayManager::InstanceIfExists()) {
        pay->Delay(COIN_OFFER_DELAY, [] { EventManager::GlobalSend<SceneEvents::OpenRewardedAdToCoinDialog>(); });
      }
    }
  }
  if (UIManager* ui = UIManager::InstanceIfExists()) ui->PopDialog(this);
}

void PopShopDialog::PopTopBar() {
  // Reads and clears the flag in one step, so the call from OnDialogDestroy after a normal exit
  // does nothing.
  if (!std::exchange(topBarPushed, false)) return;
  CommonTopLayer::PopState(DialogName());
}

void PopShopDialog::OnDialogDestroy() {
  // Cleared away by another screen: the bar state goes with it.
  PopTopBar();
  BaseShopDialog::OnDialogDestroy();
}
