#pragma once

#include "engine/math.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/ui/ui_system.h"

namespace engine {

// What a pointer handler is told. Objects are weak: an object destroyed by a handler reads as
// nullptr to the next one.
class PointerEventData {
 public:
  int pointerId = 0;
  Vector2 position;  // screen pixels, origin bottom-left
  Vector2 delta;     // since the last event of this pointer
  Vector2 scrollDelta;  // a scroll's notches (Input::QueueScroll)
  Vector2 pressPosition;
  double clickTime = 0;  // unscaled time of the press
  int clickCount = 0;
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  bool used = false;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;

  GameObject* pointerPress() const { return pointerPress_.Get(); }
  GameObject* rawPointerPress() const { return rawPointerPress_.Get(); }
  GameObject* pointerDrag() const { return pointerDrag_.Get(); }
  GameObject* pointerEnter() const { return pointerEnter_.Get(); }
  void SetPointerPress(GameObject* o) { pointerPress_ = o; }
  void SetRawPointerPress(GameObject* o) { rawPointerPress_ = o; }
  void SetPointerDrag(GameObject* o) { pointerDrag_ = o; }
  void SetPointerEnter(GameObject* o) { pointerEnter_ = o; }
  // The object hit now (under the pointer), or nullptr.
  GameObject* currentRaycastObject() const;
  void Use() { used = true; }

 private:
  Ref<GameObject> pointerPress_;
  Ref<GameObject> rawPointerPress_;
  Ref<GameObject> pointerDrag_;
  Ref<GameObject> pointerEnter_;
  friend class EventSystem;
  Ref<GameObject> currentHit_;
};

// Handler interfaces a component implements to receive pointer events. An event goes to the
// top-most raycast target under the pointer and bubbles up its parents to the nearest object with
// an active, enabled handler of that kind; every such handler on that object receives it.
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
class IInitializePotentialDragHandler {
 public:
  virtual ~IInitializePotentialDragHandler() = default;
  virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
// A turn of the wheel over it: sent to the nearest handler up from what lies under the pointer.
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(PointerEventData& eventData) = 0;
};
// Selection (the focused input field): a press on another object deselects.
class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  virtual void OnSelect() = 0;
};
class IDeselectHandler {
 public:
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect() = 0;
};

}  // namespace engine
