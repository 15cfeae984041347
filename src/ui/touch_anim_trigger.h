#pragma once

#include <string>
#include <string_view>

#include "core/game_utils.h"
#include "engine/component.h"
#include "engine/ui/event_interfaces.h"

// Plays a button's press clip on touch and its release clip when let go. The clips are found by
// name on the object's clip player when it first runs: the last one whose name ends in "down" is
// the press clip, the last ending in "up" the release clip.
class TouchAnimTrigger : public engine::Component,
                         public engine::IPointerDownHandler,
                         public engine::IPointerUpHandler {
 public:
  static constexpr std::string_view TOUCH_UP_ANIMATION_KEY_WORD = "up";
  static constexpr std::string_view TOUCH_DOWN_ANIMATION_KEY_WORD = "down";

  std::string touchUpAnimName;
  std::string touchDownAnimName;
  bool isPressed = false;

  // Only while the object's button is interactable.
  void OnPressed();
  void OnRelease();

  void OnPointerDown(engine::PointerEventData& eventData) override { OnPressed(); }
  void OnPointerUp(engine::PointerEventData& eventData) override { OnRelease(); }

  void Start() override;

  // The object's component of type T, added when it has none.
  template <class T>
  T* GetOrAddComponent() {
    return GameUtils::GetOrAddComponent<T>(gameObject());
  }

 private:
  void PlayAnimation(const std::string& name);
};
