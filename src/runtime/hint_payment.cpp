/*
 * Charges for a hint by trying the boosters in list order and turning to coins only when none
 * could be taken; CanPay checks the same two sources without taking anything.
 */
#include "runtime/hint_payment.h"

#include "core/event_manager.h"
#include "core/ui_events.h"

namespace HintPayment {

bool CanPay(const UserData& data, const std::vector<BoosterType>& boosters, int coin) {
  for (BoosterType type : boosters) {
    if (data.BoosterCount(type) > 0) return true;
  }
  return data.Coin() >= coin;
}

Paid Pay(UserData& data, const std::vector<BoosterType>& boosters, int coin, const std::string& reason,
         BoosterType& usedBooster) {
  for (BoosterType type : boosters) {
    if (data.ConsumeBooster(type, 1)) {
      // Set on this path only; otherwise the caller's value stays.
      usedBooster = type;
      return Paid::Booster;
    }
  }
  if (!data.ConsumeCoin(coin, reason)) return Paid::Refused;
  EventManager::GlobalSend(
      UIEvents::UpdateCoinUI::Create(data.Coin(), UIEvents::UpdateCoinUI::UpdateType::Immediately, false));
  return Paid::Coins;
}

}  // namespace HintPayment
