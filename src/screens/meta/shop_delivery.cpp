/*
 * Grants the goods of a paid order and plays the effects that show them. ShopGoods::FromEntry
 * copies a shop row into plain values, and Deliver passes the grant to PayManager::DeliverOrder as
 * a callback, so the pay manager decides whether it runs. FlyEnergy and FlyHints send animation
 * events and change no balance, so callers can run them after a successful Deliver.
 */
#include "screens/meta/shop_delivery.h"

#include <algorithm>
#include <memory>

#include "core/ads_events.h"
#include "core/event_manager.h"
#include "core/game_utils.h"
#include "core/ui_events.h"
#include "engine/log.h"
#include "runtime/audio_manager.h"
#include "runtime/game_runtime.h"
#include "runtime/pay_manager.h"
#include "runtime/runtime_hooks.h"

namespace {

constexpr int kCoinIcons = 10;
constexpr float kEnergyIconGap = 0.1f;
constexpr float kEnergyFlyTime = 0.5f;
constexpr float kEnergyIconScale = 0.25f;
constexpr float kHintFlyTime = 0.7f;

}  // namespace

ShopGoods ShopGoods::FromEntry(const TableIapStore::Entry& row) {
  ShopGoods g;
  g.id = row.Id();
  g.prodId = row.ProdId();
  g.price = row.PriceDollar();
  g.coinNum = row.CoinNum();
  g.energyNum = row.EnergyNum();
  g.hint1Num = row.Hint1Num();
  g.hint2Num = row.Hint2Num();
  g.hint3Num = row.Hint3Num();
  // The table holds a number; a value other than 1 means no ad removal.
  g.removeAds = row.NoAds() == 1;
  return g;
}

namespace ShopDelivery {

std::string InvariantPrice(float price) { return GameUtils::ToText(price); }

std::string PriceLabel(float price) { return "$ " + InvariantPrice(price); }

engine::Vector3 LaunchPoint(const engine::Ref<engine::Transform>& from) {
  engine::Transform* t = from.Get();
  return t ? t->position() : engine::Vector3{};
}

bool Deliver(const Order& order, const ShopGoods& goods, engine::Vector3 coinFrom, bool explodeCoins) {
  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  PayManager* pay = PayManager::InstanceIfExists();
  // Both are needed: the runtime holds the player's data, and the pay manager records the order.
  // Returning false here leaves the order unrecorded.
  if (!runtime || !pay) {
    engine::Log::Warning("Shop", "order " + order.orderId + " not delivered: no runtime");
    return false;
  }
  // The callback captures by reference, so it has to run before Deliver returns. Grants belong
  // inside it; one placed outside would be repeated for an order already recorded.
  return pay->DeliverOrder(order, [&] {
    UserData& user = runtime->GetUserData();
    runtime->RewardAndPlayCoinAnim(coinFrom, goods.coinNum, kCoinIcons, "iap", nullptr, explodeCoins);
    user.AddEnergy(goods.energyNum, "iap");
    user.AddBooster(BoosterType::StackHint1, goods.hint1Num);
    user.AddBooster(BoosterType::StackHint2, goods.hint2Num);
    user.AddBooster(BoosterType::StackHint3, goods.hint3Num);
    if (goods.hint1Num > 0 || goods.hint2Num > 0 || goods.hint3Num > 0) {
      EventManager::GlobalSend(UIEvents::UpdateHint1UI::Create(-1));
      EventManager::GlobalSend(UIEvents::UpdateHint2UI::Create(-1));
      EventManager::GlobalSend(UIEvents::UpdateHint3UI::Create(-1));
    }
    if (goods.removeAds) {
      // The ads logic stores it and tells the player; set here too so the save below holds it even
      // when no ads logic listens.
      EventManager::GlobalSend<AdsEvents::RemoveAdsForever>();
      user.SetRemoveAdsForever(true);
    }
    user.SetHasIAP(true);
  });
}

void FlyEnergy(engine::Vector3 from, int icons, float startScale, std::function<void()> onLastLanded) {
  EventManager* bus = EventManager::InstanceIfExists();
  // With nobody to play the flight no landing would ever come, so the callback is run here and a
  // caller waiting on it is not left hanging.
  if (icons <= 0 || !bus || bus->ListenerCount(EventTypeOf<UIEvents::PlayFlyEnergyAnim>()) == 0) {
    if (onLastLanded) onLastLanded();
    return;
  }
  engine::Vector3 to;
  if (RuntimeHooks::energyIconWorldPosition) {
    if (auto icon = RuntimeHooks::energyIconWorldPosition()) to = *icon;
  }
  for (int i = 0; i < icons; ++i) {
    // Just the final icon carries the callback. With 10 icons the delays run from 0 to 0.9 s, so
    // the last one lands after 0.9 + 0.5 = 1.4 s.
    std::function<void()> last = i + 1 == icons ? onLastLanded : nullptr;
    EventManager::GlobalSend(UIEvents::PlayFlyEnergyAnim::Create(
        from, to, startScale, kEnergyIconScale, static_cast<float>(i) * kEnergyIconGap, kEnergyFlyTime, [last] {
          PlaySound("e_game_lighting_fly");
          // The runtime is looked up again at landing, as it may be gone by then.
          if (GameRuntime* runtime = GameRuntime::InstanceIfExists()) runtime->RefreshEnergy();
          if (last) last();
        }));
  }
}

void FlyHints(const std::vector<HintFlight>& flights, std::size_t endIndex) {
  if (flights.empty()) return;
  PlaySound("shop_hint_get");
  EventManager::GlobalSend(UIEvents::ShowHintReceiver::Create(true));
  for (std::size_t i = 0; i < flights.size(); ++i) {
    std::function<void()> onComplete;
    // endIndex must be below the number of flights, or no landing hides the receiver shown above.
    // It should name the flight that lands last; here they share one flight time.
    if (i == endIndex) {
      onComplete = [] {
        EventManager::GlobalSend<UIEvents::HideHintReceiver>();
        PlaySound("e_game_tournament_flower_get");
      };
    }
    EventManager::GlobalSend(UIEvents::PlayFlyHintAnim::Create(flights[i].type, nullptr, flights[i].from, kHintFlyTime,
                                                               nullptr, std::move(onComplete), 1));
  }
}

void PlaySound(const std::string& sound) {
  if (AudioManager* audio = AudioManager::InstanceIfExists()) audio->PlaySound(sound, 1.0f);
}

}  // namespace ShopDelivery
