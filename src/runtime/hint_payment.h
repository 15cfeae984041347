#pragma once

#include <string>
#include <vector>

#include "data/user_data.h"

// Paying for a hint, one rule for every mode: one booster of the first listed kind the player holds,
// else the hint's coin price. What a mode does around it (which hint button to refresh, where a
// player who cannot pay is sent) stays with the mode.
namespace HintPayment {

enum class Paid { Refused, Booster, Coins };

// Whether Pay would succeed now: a listed booster held, or coins enough.
bool CanPay(const UserData& data, const std::vector<BoosterType>& boosters, int coin);

// Takes one booster (usedBooster names it) or the coins under `reason`; with coins the coin display
// is told the new balance at once. Refused takes nothing.
Paid Pay(UserData& data, const std::vector<BoosterType>& boosters, int coin, const std::string& reason,
         BoosterType& usedBooster);

}  // namespace HintPayment
