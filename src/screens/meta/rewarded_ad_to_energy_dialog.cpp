/*
 * Offers energy for a watched video or for coins. Init keeps the opener's callbacks and fills the
 * amounts from the game config. Both ways of earning end in GrantAndFlyEnergy, which adds and
 * saves the energy through GrantEnergy before any icon flies, and then in ExitDialog. The opener
 * gets two signals: onWaitEnergyAnim goes with the close, while onGetEnergy follows the last
 * icon's landing. The flight's callbacks hold copies of what they need, so they can outlive the
 * popup.
 */
#include "screens/meta/rewarded_ad_to_energy_dialog.h"

#include <memory>
#include <string>
#include <utility>

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "core/game_events.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "core/user_data_events.h"
#include "data/localization_manager.h"
#include "data/tables/table_manager.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "runtime/audio_manager.h"
#include "runtime/game_runtime.h"
#include "runtime/grant_ledger.h"
#include "runtime/runtime_hooks.h"
#include "ui/common_top_layer.h"
#include "ui/top_flags.h"
#include "ui/ads_waiting_button_view.h"

void RewardedAdToEnergyDialog::SetView(ViewBase* v) {
  if (auto* typed = dynamic_cast<RewardedAdToEnergyView*>(v)) _energyView = typed;
}

void RewardedAdToEnergyDialog::OnSceneRouted(const GameEvent& request) {
  if (const auto* open = dynamic_cast<const SceneEvents::OpenRewardedAdToEnergyDialog*>(&request)) {
    Init(open->from, open->onWaitEnergyAnim, open->onGetEnergy);
  } else {
    // Any other event opens the popup without a place name or callbacks; later steps accept both
    // as empty.
    Init({}, nullptr, nullptr);
  }
}

void RewardedAdToEnergyDialog::Init(std::string from, std::function<void()> waitAnim, std::function<void()> getEnergy) {
  InitTopBar();
  fromPlace = std::move(from);
  onWaitEnergyAnim = std::move(waitAnim);
  onGetEnergy = std::move(getEnergy);
  auto row = TableManager::Instance().GetGameConfigByID(1);
  energy = row ? row->LightningWatchAdsCount() : 0;
  // Without a config row the price keeps its current value, 200 at first, while the energy offered
  // drops to 0.
  needCoin = row ? row->EnergyCoin() : needCoin;
  RewardedAdToEnergyView* v = EnergyView();
  if (!v) return;
  if (auto* text = v->energyText.Get()) {
    text->SetText(LocalizationManager::Instance()->TranslateFormat("TID_CODE_PLUS_NUM", {energy}));
  }
  if (auto* buy = v->buyButton.Get()) {
    if (auto* label = buy->gameObject()->transform()->Find("Text")) {
      if (auto* text = label->gameObject()->GetComponent<engine::Text>()) text->SetText(std::to_string(needCoin));
    }
  }
  // Texts and callbacks are refreshed on each Init, but the listeners are added once, or one tap
  // would act several times.
  if (wired) return;
  wired = true;
  if (auto* b = v->closeButton.Get()) b->onClick().AddListener(this, [this] { OnCloseButtonClick(); });
  if (auto* b = v->watchButton.Get()) b->onClick().AddListener(this, [this] { OnWatchAdsButtonClick(); });
  if (auto* b = v->buyButton.Get()) b->onClick().AddListener(this, [this] { OnBuyButtonClick(); });
}

void RewardedAdToEnergyDialog::InitTopBar() {
  CommonTopLayer::PushState(DialogName(), TopFlags::SHOP_SHOW | TopFlags::ENERGY_SHOW | TopFlags::ENERGY_DISABLE,
                            false);
}

void RewardedAdToEnergyDialog::ExitDialog(std::function<void()> onClose) {
  CommonTopLayer::PopState(DialogName());
  UIManager::Instance()->PopDialog(this, std::move(onClose));
}

void RewardedAdToEnergyDialog::OnCloseButtonClick() {
  PlaySound("click");
  ExitDialog(nullptr);
}

void RewardedAdToEnergyDialog::LockTouch() {
  SetTouchEnabled(false);
  closeByMask = false;
  // The timer may fire after the popup is gone, so it tests a Ref before restoring touches and
  // mask taps.
  engine::Ref<RewardedAdToEnergyDialog> self(this);
  Delay(WATCH_LOCK_SECONDS, [self] {
    if (!self) return;
    self->SetTouchEnabled(true);
    self->closeByMask = true;
  });
}

void RewardedAdToEnergyDialog::OnWatchAdsButtonClick() {
  LockTouch();
  RewardedAdToEnergyView* v = EnergyView();
  AdsWaitingButtonView* waiting = v ? v->watchWaiting.Get() : nullptr;
  if (!waiting) return;
  engine::Ref<RewardedAdToEnergyDialog> self(this);
  // A watched video pays even when the popup was closed meanwhile (the back key reaches it while
  // the video plays); only the flight needs the popup.
  waiting->CheckWaitShowAds([self, offered = energy] {
    GameRuntime* runtime = GameRuntime::InstanceIfExists();
    if (!runtime) return;
    UserData& data = runtime->GetUserData();
    data.GetStatistics().AddRewardedAdCount("energy");
    data.MarkDirty();
    EventManager::GlobalSend(BIEvents::LogRewardAd::Create(BIEvents::LogRewardAd::Reason::GET_ENERGY));
    auto row = TableManager::Instance().GetGameConfigByID(1);
    // The amount is read again when the video pays; the one shown at the tap is used only if the
    // row is missing.
    const int count = row ? row->LightningWatchAdsCount() : offered;
    if (!self) {
      GrantEnergy(count, "rv");
      return;
    }
    // The flight starts from the view's icon, so its position has to be read before the popup is
    // closed.
    self->GrantAndFlyEnergy(count, "rv");
    self->ExitDialog(self->onWaitEnergyAnim);
  });
}

void RewardedAdToEnergyDialog::OnBuyButtonClick() {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  if (!runtime) return;
  UserData& data = runtime->GetUserData();
  // A failed payment ends here with no lock and no grant, so the popup stays open and usable. The
  // player is sent to the shop if the config has it open, otherwise told that the coins are too
  // few.
  if (!data.ConsumeCoin(needCoin, "energy")) {
    auto row = TableManager::Instance().GetGameConfigByID(1);
    if (row && row->IsMaimaiOpen() == 1) {
      EventManager::GlobalSend(SceneEvents::OpenShopDialog::Create());
    } else {
      EventManager::GlobalSend(UIEvents::ShowPromptText::Create(
          LocalizationManager::Instance()->Translate("TID_CODE_ENERGY_NOT_ENOUGH_COIN")));
    }
    return;
  }
  EventManager::GlobalSend(BIEvents::LogCoinCost::Create(needCoin, BIEvents::LogCoinCost::Reason::ENERGY));
  EventManager::GlobalSend(
      UIEvents::UpdateCoinUI::Create(data.Coin(), UIEvents::UpdateCoinUI::UpdateType::Immediately, false));
  // Locked only once the coins are paid, so that a second tap cannot buy again while the popup
  // closes.
  LockTouch();
  GrantAndFlyEnergy(energy, "coin");
  ExitDialog(onWaitEnergyAnim);
}

void RewardedAdToEnergyDialog::GrantEnergy(int count, const std::string& reason) {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  if (!runtime) return;
  // A count of 0 adds nothing, but the refresh and the forced local save still follow, so the
  // coins or the video count changed just before are covered too.
  if (count > 0) runtime->GetUserData().AddEnergy(count, reason);
  runtime->RefreshEnergy();
  EventManager::GlobalSend(
      UserDataEvents::ForceSaveUserData::Create(UserDataEvents::ForceSaveUserData::SaveType::Local));
  GrantLedger::Note("energy " + reason);
}

void RewardedAdToEnergyDialog::GrantAndFlyEnergy(int count, const std::string& reason) {
  if (!GameRuntime::InstanceIfExists()) return;
  GrantEnergy(count, reason);

  // The caller hears once, when the last icon lands (or at once when no icon can fly).
  auto arrived = [from = fromPlace, done = onGetEnergy] {
    // The place name tells listeners which opener this energy was for; it was copied when the
    // flight was set up.
    EventManager::GlobalSend(GameEvents::OnGetEnergy::Create(from));
    if (done) done();
  };
  EventManager* bus = EventManager::InstanceIfExists();
  // With no listener for the flight event nobody would call landed, and the opener would wait
  // forever, so it is told at once.
  if (count <= 0 || !bus || bus->ListenerCount(EventTypeOf<UIEvents::PlayFlyEnergyAnim>()) == 0) {
    arrived();
    return;
  }
  engine::Vector3 target;
  if (RuntimeHooks::energyIconWorldPosition) {
    // With no hook or no icon to aim at, the target keeps its default value and the flight still
    // runs.
    if (auto icon = RuntimeHooks::energyIconWorldPosition()) target = *icon;
  }
  engine::Vector3 from;
  if (RewardedAdToEnergyView* v = EnergyView(); v && v->energyFlyFrom) from = v->energyFlyFrom->position();
  for (int i = 0; i < count; ++i) {
    // Only the final icon reports. For a count of 3 the start delays are 0, 0.1 and 0.2 seconds
    // with equal flight times, so i = 2 lands last and calls arrived.
    const bool last = i + 1 == count;
    auto landed = [last, arrived] {
      // The sound plays for each landing, the report only for the last.
      if (AudioManager* audio = AudioManager::InstanceIfExists()) audio->PlaySound("e_game_lighting_fly", 1.0f);
      if (last) arrived();
    };
    EventManager::GlobalSend(UIEvents::PlayFlyEnergyAnim::Create(
        from, target, 1.0f, 0.25f, ICON_DELAY * static_cast<float>(i), ICON_FLY_TIME, landed));
  }
}
