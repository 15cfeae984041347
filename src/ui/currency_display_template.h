#pragma once

#include "engine/math.h"

class GameEnergyView;
class GameMoneyView;

namespace engine {
class Transform;
}

// The coin and energy displays as any template places them: a pill with the icon, the number and a plus,
// pressable as a whole; the energy pill carries its countdown under the number.
class CurrencyDisplayTemplate {
 public:
  static constexpr engine::Vector2 SIZE{270, 92};

  // Centred `position` away from the parent's centre.
  static GameMoneyView* Money(engine::Transform* parent, engine::Vector2 position);
  static GameEnergyView* Energy(engine::Transform* parent, engine::Vector2 position);
};
