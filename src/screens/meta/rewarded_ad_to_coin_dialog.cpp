/*
 * Offers coins for a watched video. Init reads the amount from the game config and shows it; the
 * watch button locks input for a moment and hands a reward callback to the waiting button. That
 * callback logs the reward, closes the popup if it still exists and has the runtime pay and fly
 * the coins.
 */
#include "screens/meta/rewarded_ad_to_coin_dialog.h"

#include "engine/invariant.h"
#include "ui/common_top_layer.h"
#include "ui/top_flags.h"

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "core/ui_manager.h"
#include "data/localization_manager.h"
#include "data/tables/table_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "runtime/game_runtime.h"
#include "ui/ads_waiting_button_view.h"

void RewardedAdToCoinDialog::OnSceneRouted(const GameEvent&) { Init(); }

void RewardedAdToCoinDialog::Init() {
  InitTopBar();
  auto row = TableManager::Instance().GetGameConfigByID(1);
  // Without a config row the offer falls to 0 coins.
  coin = row ? row->LevelRvCoin() : 0;
  RewardedAdToCoinView* v = View();
  QM_ENSURE(v);
  if (auto* text = v->coinText.Get())
    text->SetText(LocalizationManager::Instance()->TranslateFormat("TID_CODE_PLUS_NUM", {coin}));
  if (wired) return;
  wired = true;
  if (auto* b = v->closeButton.Get()) b->onClick().AddListener(this, [this] { OnCloseButtonClick(); });
  if (auto* b = v->watchButton.Get()) b->onClick().AddListener(this, [this] { OnWatchAdsButtonClick(); });
}

void RewardedAdToCoinDialog::InitTopBar() {
  CommonTopLayer::PushState(DialogName(), TopFlags::SHOP_SHOW | TopFlags::SHOP_DISABLE, false);
}

void RewardedAdToCoinDialog::ExitDialog() {
  UIManager::Instance()->PopDialog(this);
  CommonTopLayer::PopState(DialogName());
}

void RewardedAdToCoinDialog::OnCloseButtonClick() {
  PlaySound("click");
  ExitDialog();
}

void RewardedAdToCoinDialog::OnWatchAdsButtonClick() {
  EventManager::GlobalSend(BIEvents::LogTapRvCoinBtn::Create());
  SetTouchEnabled(false);
  closeByMask = false;
  // Both callbacks may run after the popup is gone, so they hold a Ref they can test rather than a
  // bare this.
  engine::Ref<RewardedAdToCoinDialog> self(this);
  Delay(WATCH_LOCK_SECONDS, [self] {
    if (!self) return;
    self->SetTouchEnabled(true);
    self->closeByMask = true;
  });
  RewardedAdToCoinView* v = View();
  AdsWaitingButtonView* waiting = v ? v->watchWaiting.Get() : nullptr;
  if (!waiting) return;
  // Copied at the tap, so the reward needs neither the popup nor its coin field later.
  const int offered = coin;
  waiting->CheckWaitShowAds([self, offered] {
    engine::Vector3 from;
    // The start point is read before the popup closes; with no popup it keeps its default value,
    // and the coins are still paid.
    if (self && self->View() && self->View()->coinFlyFrom) from = self->View()->coinFlyFrom->position();
    EventManager::GlobalSend(BIEvents::LogCoinGet::Create(offered, BIEvents::LogCoinGet::Reason::RV));
    EventManager::GlobalSend(BIEvents::LogRewardAd::Create(BIEvents::LogRewardAd::Reason::PANEL_GET_COINS));
    if (self) self->ExitDialog();
    if (GameRuntime* runtime = GameRuntime::InstanceIfExists()) {
      runtime->RewardAndPlayCoinAnim(
          from, offered, 10, "rv", [] {}, true);
    }
  });
}
