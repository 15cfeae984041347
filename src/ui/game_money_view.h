#pragma once

#include <vector>

#include "core/component_base.h"
#include "engine/object.h"
#include "engine/tween/tween.h"

namespace engine {
class Button;
class Text;
class Transform;
}  // namespace engine

// Pulses a display's number: up to 1.1 and back in 0.1 s; a pulse asked for while one runs is dropped.
void ZoomInOut(engine::Component* owner, engine::Transform* trans, engine::Tween& tween);

// The coin balance wherever a template places it; pressing it opens the pop-up shop. The newest live
// display is the target of flying coins (Current).
class GameMoneyView : public ComponentBase {
 public:
  engine::Ref<engine::Transform> iconTrans;
  engine::Ref<engine::Button> coinButton;
  engine::Ref<engine::Text> moneyText;

  static GameMoneyView* Current();
  void SetMoney(int value);
  void OnCoinButtonClick();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  static inline std::vector<engine::Ref<GameMoneyView>> GameMoneyViewStack;
  engine::Tween tween;
};
