#pragma once

#include <functional>

#include "core/component_base.h"
#include "engine/game_object.h"
#include "engine/math.h"
#include "engine/tween/sequence.h"
#include "engine/ui/rect_transform.h"
#include "runtime/reusable_game_object_manager.h"
#include "runtime/reusable_game_object_type.h"

// A pooled letter flying from the linked-word preview into the board or to the extra-word button.
// Each flight first drops the one running (without its completion) and jumps to its start.
class BaseLetterFlyView : public ComponentBase {
 public:
  using Action = std::function<void()>;

  template <class T>
  static T* Create(ReusableGameObjectType type, engine::RectTransform* parent) {
    engine::GameObject* go = ReusableGameObjectManager::Instance()->Fetch(type, 0);
    if (!go) return nullptr;
    go->transform()->SetParent(parent, false);
    return go->GetComponent<T>();
  }

  virtual void SetLetter(char16_t value) { letter = value; }
  // Stops the flight and sets the scale back to 1; the skins then return the object to its pool.
  virtual void Recycle();

  // Straight to the target (OutSine) while the scale goes to toScale.
  void FlyTo(float fromScale, float toScale, engine::Vector3 fromWorldPosition, engine::Vector3 toWorldPosition,
             float duration, float delay, Action onCompleted);
  // x OutSine, y linear; the scale swells to twice fromScale over 70 % of the way, then to toScale.
  void FlyAndScaleTo(float fromScale, float toScale, engine::Vector3 fromWorldPosition, engine::Vector3 toWorldPosition,
                     float duration, float delay, Action onCompleted);
  // x OutSine, y OutBack (overshooting), scale OutSine.
  void FlyOutBackTo(float fromScale, float toScale, engine::Vector3 fromWorldPosition, engine::Vector3 toWorldPosition,
                    float duration, float delay, Action onCompleted);

  char16_t GetLetter() const { return letter; }
  bool IsFlying() const { return flight.IsActive(); }

 protected:
  char16_t letter = 0;

 private:
  engine::Sequence Begin(float fromScale, engine::Vector3 fromWorldPosition);
  void Launch(engine::Sequence sequence, float delay, Action onCompleted);

  engine::Sequence flight;
};
