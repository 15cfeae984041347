#pragma once

#include <functional>

#include "core/component_base.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

// A letter flying from the desk to its answer cell or to the extra-words button (pool kind
// StackLetterFly). The caller sets its scale and position after Create.
class StackLetterFlyView : public ComponentBase {
 public:
  static StackLetterFlyView* Create(engine::RectTransform* parent);

  void SetLetter(char16_t letter);
  // Moves to the world position with the default easing; scales to toScale too unless it is -1.
  // onComplete runs when the move ends; a flight in progress is dropped without its completion.
  void FlyTo(engine::Vector3 toPos, float flyTime, std::function<void()> onComplete, float toScale = -1.0f);
  void Recycle();

  bool IsFlying() const { return flyTween.IsActive(); }

  // ---- view, wired by the template ----
  engine::Ref<engine::Text> letter;

 private:
  engine::Tween flyTween;
  engine::Tween scaleTween;
};
