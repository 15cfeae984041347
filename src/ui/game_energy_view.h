#pragma once

#include <vector>

#include "core/component_base.h"
#include "engine/object.h"
#include "engine/tween/tween.h"

class ExpirationTimer;

namespace engine {
class Button;
class Text;
class Transform;
}  // namespace engine

// The energy balance with the countdown to the next refilled unit, or the translated "TID_UI_FULL" when
// full; pressing it opens the energy offer. The newest live display is the target of flying energy
// (Current).
class GameEnergyView : public ComponentBase {
 public:
  engine::Ref<engine::Transform> iconTrans;
  engine::Ref<engine::Button> energyButton;
  engine::Ref<engine::Text> energyText;
  engine::Ref<engine::Text> timerText;
  engine::Ref<ExpirationTimer> timer;

  static GameEnergyView* Current();
  void UpdateEnergyUI();
  void SetEnergy(int value);
  void OnEnergyButtonClick();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline std::vector<engine::Ref<GameEnergyView>> GameEnergyViewStack;
  engine::Tween tween;
};
