/*
 * Shows the earned coins and passes the collect step back to whoever opened the popup. Init stores
 * the callback and fills the text; the close button, the collect button and the back key all lead
 * to DoCollect, which closes the popup and then runs the callback at most once.
 */
#include "screens/meta/rewarded_ad_success_dialog.h"

#include "ui/common_top_layer.h"
#include "ui/top_flags.h"

#include <utility>

#include "core/scene_events.h"
#include "core/ui_manager.h"
#include "data/localization_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

void RewardedAdSuccessDialog::SetView(ViewBase* v) {
  // A view of another type is ignored and the one already held stays.
  if (auto* typed = dynamic_cast<RewardedAdSuccessView*>(v)) _successView = typed;
}

void RewardedAdSuccessDialog::OnSceneRouted(const GameEvent& request) {
  if (const auto* open = dynamic_cast<const SceneEvents::OpenRewardedAdSuccessDialog*>(&request)) {
    Init(open->coinNum, open->onCollect);
  }
}

void RewardedAdSuccessDialog::Init(int coin, std::function<void()> collect) {
  InitTopBar();
  onCollect = std::move(collect);
  RewardedAdSuccessView* v = SuccessView();
  if (!v) return;
  if (auto* text = v->coinNumText.Get()) {
    text->SetText(LocalizationManager::Instance()->TranslateFormat("TID_CODE_PLUS_NUM", {coin}));
  }
  // A repeated Init refreshes the callback and the text but must not add the button listeners
  // again.
  if (wired) return;
  wired = true;
  if (auto* b = v->closeButton.Get()) b->onClick().AddListener(this, [this] { OnCloseButtonClick(); });
  if (auto* b = v->collectButton.Get()) b->onClick().AddListener(this, [this] { OnCollectButtonClick(); });
}

void RewardedAdSuccessDialog::InitTopBar() {
  CommonTopLayer::PushState(DialogName(), TopFlags::SHOP_SHOW | TopFlags::SHOP_DISABLE, false);
}

void RewardedAdSuccessDialog::DoCollect() {
  // The popup is already closing: a second tap must not pay the coins twice.
  if (collected) return;
  collected = true;
  UIManager::Instance()->PopDialog(this);
  CommonTopLayer::PopState(DialogName());
  // The callback is moved to a local and runs after the popup and its top bar state are popped; an
  // empty one is skipped.
  if (auto collect = std::move(onCollect)) collect();
}

void RewardedAdSuccessDialog::OnCloseButtonClick() {
  PlaySound("click");
  DoCollect();
}

void RewardedAdSuccessDialog::OnCollectButtonClick() {
  PlaySound("click");
  DoCollect();
}

void RewardedAdSuccessDialog::OnBackKey() {
  PlaySound("click");
  DoCollect();
}
