#pragma once

#include "core/component_base.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

// The widget on each hint button of the puzzle screens: the number of boosters held, else the coin
// price of the hint, else the bare button.
class BoosterView : public ComponentBase {
 public:
  enum class ShowType { OnlyButton = 0, ButtonWithPrice = 1, ButtonWithCount = 2 };

  // A held booster wins over a price; a free hint with no booster shows the bare button.
  void RefreshView(int price, int count);
  // "{0:N0}": group separators of the current culture, no decimals.
  void SetPrice(int price);
  void SetCount(int count);
  // A value outside the enumeration changes nothing.
  void SetShowType(ShowType type);
  // Rewinds the remind clip and plays it from its start; nothing without one.
  void PlayRemindAnim();

  ShowType CurrentShowType() const { return showType_; }

  // ---- view, wired by the template ----
  engine::Ref<engine::Button> boosterButton;
  engine::Ref<engine::GameObject> priceRoot;
  engine::Ref<engine::GameObject> countRoot;
  engine::Ref<engine::Text> priceText;
  engine::Ref<engine::Text> countText;
  engine::Ref<engine::Animation> remindAnim;
  engine::Ref<engine::GameObject> priceCoinImg;
  int currentProgress = -1;

 private:
  ShowType showType_ = ShowType::OnlyButton;
};
