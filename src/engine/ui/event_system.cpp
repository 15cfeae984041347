/*
 * Turns the frame's queued input into handler calls. Process hands each event to its pointer
 * method, which hit-tests the position and then finds the handler by bubbling up from the hit
 * object. A pointer's data is created by its press, updated by moves and erased by its release, so
 * press, drag and click decisions share one record. Handlers may destroy objects, so the code
 * reads objects back from the weak references in that record after calling them.
 */
#include "engine/ui/event_system.h"

#include "engine/engine.h"
#include "engine/time.h"
#include "engine/ui/ui_system.h"

namespace engine {

GameObject* PointerEventData::currentRaycastObject() const { return currentHit_.Get(); }

EventSystem& EventSystem::Get() { return Engine::Get().service<EventSystem>(ServiceId::EventSystem); }

std::unique_ptr<EngineService> MakeEventSystemService() { return std::unique_ptr<EngineService>(new EventSystem()); }

const PointerEventData* EventSystem::GetPointerDataTouch0() const {
  if (Input::touchCount() == 0) return nullptr;
  auto it = pointers_.find(Input::GetTouch(0).fingerId);
  return it == pointers_.end() ? nullptr : &it->second;
}

// Pointers are tracked from press to release, so one that hovers without a press reads as false.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
  auto it = pointers_.find(pointerId);
  return it != pointers_.end() && it->second.currentRaycastObject() != nullptr;
}

void EventSystem::SetSelectedGameObject(GameObject* object) {
  GameObject* old = selected_.Get();
  if (old == object) return;
  // Stored before the handlers run, so they already see the new selection.
  selected_ = object;
  if (old) {
    for (auto* h : old->GetComponents<IDeselectHandler>()) h->OnDeselect();
  }
  // Read back through the weak reference, because OnDeselect may have destroyed the object.
  if (GameObject* now = selected_.Get()) {
    for (auto* h : now->GetComponents<ISelectHandler>()) h->OnSelect();
  }
}

// Drops the selection without calling OnDeselect, and pressed or dragged objects get no up or
// end-drag event.
void EventSystem::Reset() {
  pointers_.clear();
  selected_.Reset();
  Input::Reset();
}

void EventSystem::Process() {
  const auto events = Input::BeginFrame();
  if (events.empty()) return;
  // A scope guard: EndHitTests runs however the loop is left, so it is always paired with
  // BeginHitTests.
  struct HitTests {
    HitTests() { UISystem::BeginHitTests(); }
    ~HitTests() { UISystem::EndHitTests(); }
  } hitTests;
  for (const auto& e : events) {
    switch (e.kind) {
      case Input::PointerEvent::Kind::Down: PointerDown(e.pointerId, e.position); break;
      case Input::PointerEvent::Kind::Move: PointerMove(e.pointerId, e.position); break;
      case Input::PointerEvent::Kind::Up: PointerUp(e.pointerId, e.position); break;
      case Input::PointerEvent::Kind::Scroll: Scroll(e.position, e.scroll); break;
    }
  }
}

void EventSystem::UpdateRaycast(PointerEventData& data) {
  auto hits = UISystem::RaycastAll(data.position);
  data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
  data.currentHit_ = data.pointerCurrentRaycast.gameObject;
  data.SetPointerEnter(data.pointerCurrentRaycast.gameObject);
}

void EventSystem::PointerDown(int id, Vector2 position) {
  PointerEventData& data = pointers_[id];
  // Clears whatever an earlier press with the same id left, such as its dragging flag.
  data = PointerEventData();
  data.pointerId = id;
  data.position = position;
  data.pressPosition = position;
  UpdateRaycast(data);
  data.pointerPressRaycast = data.pointerCurrentRaycast;
  GameObject* over = data.currentRaycastObject();

  // A press on anything that is not the selection takes the selection away.
  if (GameObject* sel = selected_.Get(); sel && GetEventHandler<ISelectHandler>(over) != sel) {
    SetSelectedGameObject(nullptr);
  }

  GameObject* pressed = ExecuteHierarchy<IPointerDownHandler>(over, data, &IPointerDownHandler::OnPointerDown);
  // The press handler may have destroyed what was under the pointer.
  over = data.currentRaycastObject();
  // An object that handles clicks but not presses still has to be remembered as pressed, since
  // PointerUp clicks just that object.
  if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(over);
  data.SetPointerPress(pressed);
  data.SetRawPointerPress(over);
  data.eligibleForClick = true;
  data.clickCount = 1;
  data.clickTime = Time::unscaledTime();
  data.SetPointerDrag(GetEventHandler<IDragHandler>(over));
  if (GameObject* drag = data.pointerDrag()) {
    ExecuteEvent<IInitializePotentialDragHandler>(drag, data,
                                                  &IInitializePotentialDragHandler::OnInitializePotentialDrag);
  }
}

void EventSystem::PointerMove(int id, Vector2 position) {
  auto it = pointers_.find(id);
  // Moves without a press are ignored.
  if (it == pointers_.end()) return;
  PointerEventData& data = it->second;
  data.delta = position - data.position;
  data.position = position;
  UpdateRaycast(data);
  GameObject* drag = data.pointerDrag();
  if (!drag) return;
  if (!data.dragging) {
    Vector2 d = data.pressPosition - position;
    float t = static_cast<float>(dragThreshold_);
    // Compares squared distances from the press point, not from the last position. With a
    // threshold of 10, a travel of (6, 8) gives 36 + 64 = 100 and starts the drag.
    if (!data.useDragThreshold || d.x * d.x + d.y * d.y >= t * t) {
      ExecuteEvent<IBeginDragHandler>(drag, data, &IBeginDragHandler::OnBeginDrag);
      // Set after OnBeginDrag, so that handler still sees dragging as false. An object without a
      // begin handler starts dragging all the same.
      data.dragging = true;
    }
  }
  if (!data.dragging) return;
  // Once a drag takes over, the pressed object is released and will not be clicked.
  if (GameObject* press = data.pointerPress(); press && press != data.pointerDrag()) {
    ExecuteEvent<IPointerUpHandler>(press, data, &IPointerUpHandler::OnPointerUp);
    data.eligibleForClick = false;
    data.SetPointerPress(nullptr);
    data.SetRawPointerPress(nullptr);
  }
  // Fetched again because the begin-drag or up handler may have destroyed the object.
  if (GameObject* d = data.pointerDrag()) ExecuteEvent<IDragHandler>(d, data, &IDragHandler::OnDrag);
}

void EventSystem::Scroll(Vector2 position, Vector2 notches) {
  // The wheel holds nothing down: its data lives for the one event.
  PointerEventData data;
  data.position = position;
  data.scrollDelta = notches;
  UpdateRaycast(data);
  ExecuteHierarchy<IScrollHandler>(data.currentRaycastObject(), data, &IScrollHandler::OnScroll);
}

void EventSystem::PointerUp(int id, Vector2 position) {
  auto it = pointers_.find(id);
  if (it == pointers_.end()) return;
  // A release at a new position first counts as a move, which refreshes the hit object and
  // delivers the last drag step.
  if (position != it->second.position) PointerMove(id, position);
  it = pointers_.find(id);
  if (it == pointers_.end()) return;
  // Copied and erased before the handlers below run, so they no longer find this pointer in the
  // map and may change the map without touching the data in use.
  PointerEventData data = it->second;
  pointers_.erase(it);
  data.delta = Vector2();
  if (GameObject* press = data.pointerPress()) {
    ExecuteEvent<IPointerUpHandler>(press, data, &IPointerUpHandler::OnPointerUp);
  }
  GameObject* clickHandler = GetEventHandler<IPointerClickHandler>(data.currentRaycastObject());
  // Read after OnPointerUp, which may have destroyed it. The click needs the release to land on
  // the same click handler as the press: pressing one button and releasing over another clicks
  // neither.
  GameObject* press = data.pointerPress();
  if (press && press == clickHandler && data.eligibleForClick) {
    ExecuteEvent<IPointerClickHandler>(press, data, &IPointerClickHandler::OnPointerClick);
  }
  if (GameObject* drag = data.pointerDrag(); drag && data.dragging) {
    ExecuteEvent<IEndDragHandler>(drag, data, &IEndDragHandler::OnEndDrag);
  }
  data.eligibleForClick = false;
  data.dragging = false;
}

}  // namespace engine
