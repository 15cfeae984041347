/*
 * Runs one wait at a time as a task that polls for a rewarded video every frame, then either shows
 * it or sends a prompt, and puts the marks back in both cases.
 */
#include "ui/ads_waiting_button_view.h"

#include <utility>

#include "core/event_manager.h"
#include "core/ui_events.h"
#include "data/localization_manager.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "runtime/ad_manager.h"

void AdsWaitingButtonView::CheckWaitShowAds(std::function<void()> onComplete) {
  if (IsWaiting()) return;
  // The marks change before the task starts, so a task that ends at once still leaves the video
  // mark showing.
  ShowMarks(true);
  waiting = StartCoroutine(Wait(std::move(onComplete)));
}

void AdsWaitingButtonView::ShowMarks(bool loading) {
  if (auto* go = loadingGo.Get()) go->SetActive(loading);
  if (auto* go = adsGo.Get()) go->SetActive(!loading);
}

engine::Task AdsWaitingButtonView::Wait(std::function<void()> onComplete) {
  const double until = engine::Time::realtimeSinceStartup() + WAIT_SECONDS;
  auto available = [] {
    AdManager* ads = AdManager::InstanceIfExists();
    return ads && ads->RewardedAdAvaliable();
  };
  while (!available() && engine::Time::realtimeSinceStartup() < until) co_await engine::NextFrame();
  // Asked again because the loop also ends at the deadline.
  if (available()) {
    AdManager::Instance()->ShowRewardedAd(std::move(onComplete));
  } else {
    EventManager::GlobalSend(
        UIEvents::ShowPromptText::Create(LocalizationManager::Instance()->Translate("TID_OUTADS")));
  }
  ShowMarks(false);
  // The handle reads as not running once this task returns.
}
