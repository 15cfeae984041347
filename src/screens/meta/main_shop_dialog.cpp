#include "screens/meta/main_shop_dialog.h"

#include "core/game_event_component.h"
#include "core/top_button_events.h"
#include "screens/meta/shop_top_bar.h"

void MainShopDialog::OnSceneRouted(const GameEvent&) { Init(); }

void MainShopDialog::Init() {
  InitTopBar();
  BaseShopDialog::Init();
}

void MainShopDialog::InitTopBar() {
  ShopTopBar::Push(DialogName(), ShopTopBar::SHOP_SHOW | ShopTopBar::SHOP_DISABLE | ShopTopBar::SETTING_BTN_SHOW);
  GetEventComp()->Listen<TopButtonEvents::SettingButtonClick>(
      [this](const TopButtonEvents::SettingButtonClick& e) { OnSettingButton(e.tag); });
}
