// Energy, coins and the daily bonus of the runtime object.
#include <cmath>

#include "core/class_name.h"
#include "core/event_manager.h"
#include "core/game_dialog_base.h"
#include "core/game_utils.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "core/ui_manager.h"
#include "data/tables/table_manager.h"
#include "engine/log.h"
#include "runtime/audio_manager.h"
#include "runtime/game_runtime.h"

namespace {

constexpr const char* TAG = "Economy";
constexpr float FLY_TIME = 0.5f;

// Asked before an event that carries completion callbacks is sent: with no listener nobody would
// run them, so the caller takes its own direct path. A missing event bus counts as no listener.
template <class E>
bool SomeoneListens() {
  EventManager* bus = EventManager::InstanceIfExists();
  return bus && bus->ListenerCount(EventTypeOf<E>()) > 0;
}

}  // namespace

UserData::DateTime GameRuntime::ServerNowSeconds() const {
  const std::int64_t millis = GetServerTimeUTC().ReadingMillis();
  // Floor, so a time just before the epoch does not round up.
  std::int64_t seconds = millis / 1000;
  // Division truncates toward zero, so -1500 ms gives -1 with remainder -500 and is lowered to -2;
  // an exact -2000 ms has no remainder and stays at -2.
  if (millis % 1000 < 0) --seconds;
  return UserData::DateTime(std::chrono::seconds(seconds));
}

// A missing tuning row means energy mode is off, as does any value other than 1.
bool GameRuntime::IsEnergyMode() const {
  auto row = TableManager::Instance().GetGameConfigByID(1);
  return row && row->IsEnergyMode() == 1;
}

bool GameRuntime::ClampEnergyTime() {
  // A last time in the future (saved while the device clock ran ahead) would hold the refill off
  // until the clock caught up again, and the countdown toward it would never end: the step
  // restarts from now instead.
  const UserData::DateTime now = ServerNowSeconds();
  // A time equal to now is not in the future and is kept.
  if (userData->GetLastEnergyTime() <= now) return false;
  engine::Log::Warning(TAG, "last energy time lies in the future; the refill step restarts now");
  userData->RecordEnergyTime(now);
  return true;
}

void GameRuntime::RefreshEnergy() {
  UserData& data = *userData;
  // Must come before the elapsed time is worked out, so that it does not start from a last time
  // ahead of the clock. It also runs when the tuning row is missing.
  ClampEnergyTime();
  auto row = TableManager::Instance().GetGameConfigByID(1);
  if (!row) {
    engine::Log::Warning(TAG, "no tuning row 1; energy is not refilled");
  } else {
    const int cap = row->LightningRecoverlimitCount();
    const int step = row->LightningRecoverTime();
    if (data.IsEnergyInCD()) {
      // Energy can reach the cap by other ways than this refill; the countdown then just stops and
      // nothing is added.
      if (data.Energy() >= cap) {
        data.SetIsEnergyInCD(false);
      } else if (step <= 0) {
        // The step is a divisor below, so zero must not get that far.
        engine::Log::Warning(TAG, "energy refill step " + std::to_string(step) + " is not positive; no refill");
      } else {
        // Double: at today's epoch values single precision is off by minutes.
        const double now = static_cast<double>(GetServerTimeUTC().ReadingMillis()) / 1000.0;
        const double elapsed = now - static_cast<double>(data.GetLastEnergyTime().time_since_epoch().count());
        // Equal does not count yet. The display's countdown, which fires at the boundary, looks again
        // a tick later, by when the step has passed.
        if (elapsed > step) {
          // With a step of 600 and 1500 seconds elapsed, n is 2. The last time moves on by 1200,
          // not to now, so the remaining 300 seconds still count toward the next unit.
          const long long n = static_cast<long long>(std::floor(elapsed / step));
          // Summed in 64 bits, so a long absence cannot overflow int; n is narrowed only after it
          // has proved to fit under the cap.
          if (static_cast<long long>(data.Energy()) + n < cap) {
            data.RecordEnergyTime(data.GetLastEnergyTime() + std::chrono::seconds(static_cast<long long>(step) * n));
            data.AddEnergy(static_cast<int>(n), "cd");
          } else {
            // Reaching the cap ends the countdown and adds only what is missing: with energy 4, a
            // cap of 5 and n of 2, one unit is added.
            data.SetIsEnergyInCD(false);
            data.AddEnergy(cap - data.Energy(), "cd");
          }
        }
      }
    } else if (data.Energy() < cap) {
      // The first refresh that finds energy below the cap starts the countdown from now, so time
      // spent at full energy earns nothing.
      data.SetIsEnergyInCD(true);
      data.RecordEnergyTime(ServerNowSeconds());
    }
  }
  // Sent on every path, also when nothing changed or the tuning row is missing, so the display can
  // rely on it after each refresh.
  EventManager::GlobalSend(
      UIEvents::UpdateEnergyUI::Create(data.Energy(), UIEvents::UpdateEnergyUI::UpdateType::Immediately));
}

bool GameRuntime::CheckAndConsumeEnergy(const std::string& from, bool flyEnergy, engine::Vector3 energyFlyTo,
                                        std::function<void(bool)> onCompleted, std::function<void()> onWaitEnergyAnim,
                                        std::function<void()> onGetEnergy) {
  // The two offer callbacks are handed to the dialog event only here; when a unit is taken they
  // are not used.
  if (!userData->ConsumeEnergy(1)) {
    EventManager::GlobalSend(
        SceneEvents::OpenRewardedAdToEnergyDialog::Create(from, std::move(onWaitEnergyAnim), std::move(onGetEnergy)));
    return false;
  }
  // Taking a unit may have brought energy below the cap; this starts the countdown if so and shows
  // the new value.
  RefreshEnergy();
  if (!flyEnergy) {
    if (onCompleted) onCompleted(false);
    return true;
  }
  // Keeps its default value when no hook is set or the hook has no icon position to give.
  engine::Vector3 start;
  if (RuntimeHooks::energyIconWorldPosition) {
    if (auto icon = RuntimeHooks::energyIconWorldPosition()) start = *icon;
  }
  // Shared by the flight and the path without a flier, so the sound and onCompleted(true) happen
  // in both cases.
  auto landed = [onCompleted] {
    if (AudioManager* audio = AudioManager::InstanceIfExists()) audio->PlaySound("e_game_lighting_fly", 1.0f);
    if (onCompleted) onCompleted(true);
  };
  if (!SomeoneListens<UIEvents::PlayFlyEnergyAnim>()) {
    landed();
    return true;
  }
  EventManager::GlobalSend(
      UIEvents::PlayFlyEnergyAnim::Create(start, energyFlyTo, 0.25f, 0.36f, 0.0f, FLY_TIME, landed));
  return true;
}

void GameRuntime::RewardAndPlayCoinAnim(engine::Vector3 worldPosition, int coinNum, int coinFlyCount,
                                        const std::string& reason, std::function<void()> onComplete, bool explode) {
  if (coinNum <= 0) return;
  // Read before the credit, as the shown balance has to count up from the old value.
  const int fromCoin = userData->Coin();
  // The coins are credited before anything flies, so the balance does not depend on the animation
  // being played or finished.
  const int toCoin = userData->AddCoin(coinNum, reason);
  FlyCoinCommon(fromCoin, toCoin, coinFlyCount, worldPosition, std::move(onComplete), explode);
}

void GameRuntime::RewardAndPlayCoinAnim(engine::Vector3 worldPosition, int coinNum, int coinFlyCount,
                                        engine::Vector3 toPos, const std::string& reason,
                                        std::function<void()> onComplete, bool explode) {
  if (coinNum <= 0) return;
  const int fromCoin = userData->Coin();
  const int toCoin = userData->AddCoin(coinNum, reason);
  FlyCoinCommon(fromCoin, toCoin, coinFlyCount, worldPosition, toPos, std::move(onComplete), explode);
}

namespace {

// The flight toward `target`: each landing shows the next balance; without a flier every coin
// lands at once, so the shown balance and the caller's completion never wait on nothing.
void FlyCoins(int fromCoin, int toCoin, int flyCount, engine::Vector3 from, engine::Vector3 target,
              std::function<void()> onComplete, bool explode) {
  // Held by shared pointer because the landing callback is copied into the event and may run after
  // this function has returned.
  auto values = std::make_shared<std::vector<int>>(GameUtils::GenLerpIntArray(fromCoin, toCoin, flyCount));
  auto onLanded = [values](int i) {
    // The index comes from whoever plays the flight; one outside the list is ignored.
    if (i < 0 || i >= static_cast<int>(values->size())) return;
    const bool isLast = i == static_cast<int>(values->size()) - 1;
    EventManager::GlobalSend(
        UIEvents::UpdateCoinUI::Create((*values)[i], UIEvents::UpdateCoinUI::UpdateType::ZoomInOut, isLast));
  };
  if (!SomeoneListens<UIEvents::PlayFlyCoinAnim>()) {
    for (int i = 0; i < static_cast<int>(values->size()); ++i) onLanded(i);
    if (onComplete) onComplete();
    return;
  }
  // The number of coins flown is the length of the value list, not flyCount, so each landing index
  // has a balance to show.
  EventManager::GlobalSend(UIEvents::PlayFlyCoinAnim::Create(toCoin - fromCoin, from, target, FLY_TIME, onLanded,
                                                             std::move(onComplete), static_cast<int>(values->size()),
                                                             explode));
}

}  // namespace

void GameRuntime::FlyCoinCommon(int fromCoin, int toCoin, int flyCount, engine::Vector3 worldPosFrom,
                                std::function<void()> onComplete, bool explode) {
  std::optional<engine::Vector3> icon;
  if (RuntimeHooks::coinIconWorldPosition) icon = RuntimeHooks::coinIconWorldPosition();
  if (!icon) {
    // No coin display: nothing flies (the coins are credited), but the caller goes on.
    if (onComplete) onComplete();
    return;
  }
  FlyCoins(fromCoin, toCoin, flyCount, worldPosFrom, *icon, std::move(onComplete), explode);
}

void GameRuntime::FlyCoinCommon(int fromCoin, int toCoin, int flyCount, engine::Vector3 worldPosFrom,
                                engine::Vector3 toPos, std::function<void()> onComplete, bool explode) {
  // The target is toPos, but the coin icon is still required: without a coin display there is no
  // balance to count up, so the flight is skipped and only the completion runs.
  std::optional<engine::Vector3> icon;
  if (RuntimeHooks::coinIconWorldPosition) icon = RuntimeHooks::coinIconWorldPosition();
  if (!icon) {
    if (onComplete) onComplete();
    return;
  }
  FlyCoins(fromCoin, toCoin, flyCount, worldPosFrom, toPos, std::move(onComplete), explode);
}

// A payment shows the new balance at once, without a flight. On refusal no balance update is sent,
// only the offer.
bool GameRuntime::CommonComsumeCoin(int coin, const std::string& reason) {
  if (userData->ConsumeCoin(coin, reason)) {
    EventManager::GlobalSend(
        UIEvents::UpdateCoinUI::Create(userData->Coin(), UIEvents::UpdateCoinUI::UpdateType::Immediately, false));
    return true;
  }
  EventManager::GlobalSend(SceneEvents::OpenRewardedAdToCoinDialog::Create());
  return false;
}

void GameRuntime::CheckDailyBonus() {
  if (isFirstEnterGame || !IsRealServerTime()) return;
  UIManager* ui = UIManager::InstanceIfExists();
  GameDialogBase* top = ui ? ui->GetTop(0) : nullptr;
  if (!top) return;
  // Takes the class of the actual object, not of the base pointer. The names below are compared as
  // text, so renaming either dialog class would silently stop the bonus from opening.
  const std::string type = SimpleClassName(typeid(*top));
  if (type != "MainDialog" && type != "GameHallDialog") return;
  if (RuntimeHooks::isGuideShowing && RuntimeHooks::isGuideShowing()) return;
  // Checked against the server clock, which the first line has already required to be a real one,
  // so changing the device date does not make the bonus due again.
  if (userData->IsDailyBonusCollected(ServerNowSeconds())) return;
  EventManager::GlobalSend(SceneEvents::OpenDailyBonusDialog::Create());
}
