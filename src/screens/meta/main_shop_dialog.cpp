#include "screens/meta/main_shop_dialog.h"

#include "core/game_event_component.h"
#include "core/top_button_events.h"
#include "ui/common_top_layer.h"
#include "ui/top_flags.h"

void MainShopDialog::OnSceneRouted(const GameEvent&) { Init(); }

void MainShopDialog::Init() {
  InitTopBar();
  BaseShopDialog::Init();
}

void MainShopDialog::InitTopBar() {
  CommonTopLayer::PushState(DialogName(), TopFlags::SHOP_SHOW | TopFlags::SHOP_DISABLE | TopFlags::SETTING_BTN_SHOW);
  GetEventComp()->Listen<TopButtonEvents::SettingButtonClick>(
      [this](const TopButtonEvents::SettingButtonClick& e) { OnSettingButton(e.tag); });
}
