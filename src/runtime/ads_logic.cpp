/*
 * Turns ad events into changes of the ad-removal fields in the player's data and answers whether
 * ads are due. No timer ends a timed removal here: its flag stays set until a handler next runs
 * CheckRemoveAdsExpiration, so code reading the flag has to run that check first. Removal for good
 * is a separate flag that HasAds looks at before the timed one.
 */
#include "runtime/ads_logic.h"

#include <chrono>

#include "core/ads_events.h"
#include "core/game_event_component.h"
#include "core/game_utils.h"
#include "core/ui_events.h"
#include "data/localization_manager.h"
#include "data/user_data.h"
#include "runtime/game_runtime.h"

namespace {

// The server clock's UTC time in the form the player data keeps.
UserData::DateTime ServerNow() {
  // Without a runtime the device's own UTC clock stands in for the server's.
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  const DateTime now = runtime ? runtime->GetServerTimeUTC() : DateTime::UtcNow();
  return UserData::DateTime(std::chrono::seconds(GameUtils::ToUnixTimestamp(now.ToUniversalTime())));
}

// Fractions of a second are cut off: 1.9 adds 1 second.
UserData::DateTime Later(UserData::DateTime from, double seconds) {
  return from + std::chrono::seconds(static_cast<long long>(seconds));
}

}  // namespace

// The end instant itself already counts as over. Only the flag is cleared and the old end time
// stays, so that time means something only while the flag is set. No event is sent from here;
// telling the UI is left to the caller.
bool AdsLogic::CheckRemoveAdsExpiration(UserData& userData) {
  if (!userData.RemoveAdsWithTime()) return false;
  if (ServerNow() < userData.RemoveAdsEndTime()) return false;
  userData.SetRemoveAdsWithTime(false);
  return true;
}

void AdsLogic::registerEvents() {
  EventRegistrar events = GetEventComp();
  events->Listen<AdsEvents::RefreshAdsState>([this](const AdsEvents::RefreshAdsState&) { RefreshAdsState(); });
  // The answer's first value says whether ads are shown, the second whether they are gone for
  // good. Without a runtime onResult is not called at all.
  events->Listen<AdsEvents::HasAds>([this](const AdsEvents::HasAds& e) {
    GameRuntime* runtime = GameRuntime::InstanceIfExists();
    if (!runtime) return;
    UserData& data = runtime->GetUserData();
    if (data.RemoveAdsForever()) {
      if (e.onResult) e.onResult(false, true);
      return;
    }
    if (CheckRemoveAdsExpiration(data)) GetEventComp()->Send<UIEvents::RefreshRemoveAdsUI>();
    if (e.onResult) e.onResult(!data.RemoveAdsWithTime(), false);
  });
  events->Listen<AdsEvents::RemoveAdsForever>([this](const AdsEvents::RemoveAdsForever&) { RemoveAdsForever(); });
  events->Listen<AdsEvents::AddRemoveAdsDuration>([this](const AdsEvents::AddRemoveAdsDuration& e) {
    AddRemoveAdsDuration(e.seconds);
    GetEventComp()->Send<UIEvents::RefreshRemoveAdsUI>();
  });
  events->Listen<AdsEvents::AddAdsCountForRemoveAds>(
      [this](const AdsEvents::AddAdsCountForRemoveAds&) { AddAdsCountForRemoveAds(); });
  RefreshAdsState();
}

void AdsLogic::RefreshAdsState() {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  if (runtime && CheckRemoveAdsExpiration(runtime->GetUserData())) GetEventComp()->Send<UIEvents::RefreshRemoveAdsUI>();
}

void AdsLogic::RemoveAdsForever() {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  if (!runtime) return;
  UserData& data = runtime->GetUserData();
  // Read before the flag is set, so a repeated call refreshes the ad state again but shows the
  // prompt only the first time.
  const bool already = data.RemoveAdsForever();
  data.SetRemoveAdsForever(true);
  GetEventComp()->Send<UIEvents::RefreshRemoveAdsUI>();
  runtime->CheckAndSetInterstitialAdState();
  runtime->CheckAndSetBannerAdState();
  if (!already) {
    LocalizationManager* text = LocalizationManager::Instance();
    GetEventComp()->Send(UIEvents::ShowPromptText::Create(text ? text->Translate("TID_CODE_ADS_REMOVED")
                                                               : std::string("TID_CODE_ADS_REMOVED")));
  }
}

void AdsLogic::AddRemoveAdsDuration(double seconds) {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  if (!runtime) return;
  UserData& data = runtime->GetUserData();
  // A lapsed removal has to be cleared first, or the new time would be added to a past end: two
  // hours after the end, 86400 seconds would give 22 hours instead of 24. One still running is
  // extended, so 1 hour left becomes 25.
  CheckRemoveAdsExpiration(data);
  if (data.RemoveAdsWithTime()) {
    data.SetRemoveAdsEndTime(Later(data.RemoveAdsEndTime(), seconds));
  } else {
    data.SetRemoveAdsWithTime(true);
    data.SetRemoveAdsEndTime(Later(ServerNow(), seconds));
  }
}

void AdsLogic::AddAdsCountForRemoveAds() {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  if (!runtime) return;
  UserData& data = runtime->GetUserData();
  data.SetAdsCountForRemoveAds(data.AdsCountForRemoveAds() + 1);
  // Counts 1 to 4 are stored; the fifth ad puts the count back to 0 and adds 86400 seconds.
  if (data.AdsCountForRemoveAds() >= ADS_COUNT_FOR_REMOVE_ADS) {
    data.SetAdsCountForRemoveAds(0);
    AddRemoveAdsDuration(REMOVE_ADS_REWARD_SECONDS);
  }
  GetEventComp()->Send<UIEvents::RefreshRemoveAdsUI>();
}
