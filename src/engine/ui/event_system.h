#pragma once

#include <map>
#include <vector>

#include "engine/engine_service.h"
#include "engine/game_object.h"
#include "engine/ui/event_interfaces.h"
#include "engine/ui/input.h"

namespace engine {

// Calls handler H on `target` (every active, enabled component of that object implementing it);
// false when it has none. Safe against handlers destroying objects or components.
template <class H>
bool ExecuteEvent(GameObject* target, PointerEventData& data, void (H::*fn)(PointerEventData&)) {
  if (!target) return false;
  std::vector<Ref<Component>> handlers;
  for (const auto& c : target->components()) {
    if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) handlers.emplace_back(c.get());
  }
  for (auto& r : handlers) {
    if (Component* c = r.Get(); c && c->isActiveAndEnabled()) (dynamic_cast<H*>(c)->*fn)(data);
  }
  return !handlers.empty();
}

// The nearest object from `start` up its parents with an active, enabled H handler.
template <class H>
GameObject* GetEventHandler(GameObject* start) {
  for (GameObject* o = start; o; o = o->parent()) {
    for (const auto& c : o->components()) {
      if (dynamic_cast<H*>(c.get()) && c->isActiveAndEnabled()) return o;
    }
  }
  return nullptr;
}

// Bubbles: runs H on the nearest handler object and returns it (nullptr when none).
template <class H>
GameObject* ExecuteHierarchy(GameObject* start, PointerEventData& data, void (H::*fn)(PointerEventData&)) {
  GameObject* target = GetEventHandler<H>(start);
  if (target) ExecuteEvent<H>(target, data, fn);
  return target;
}

// The pointer input module: each frame's input phase takes the queued pointer events, hit-tests
// them across the canvases and delivers down, up, click, begin-drag, drag, end-drag and scroll. Runs while at
// least one canvas lives.
class EventSystem final : public EngineService {
 public:
  static EventSystem& Get();

  // Pixels a pointer must travel from its press before a drag begins.
  int pixelDragThreshold() const { return dragThreshold_; }
  void SetPixelDragThreshold(int px) { dragThreshold_ = px < 0 ? 0 : px; }

  // The pointers being tracked, by pointer id.
  const std::map<int, PointerEventData>& GetPointerData() const { return pointers_; }
  // The data of the first current touch, or nullptr.
  const PointerEventData* GetPointerDataTouch0() const;
  bool IsPointerOverGameObject(int pointerId) const;

  GameObject* currentSelectedGameObject() const { return selected_.Get(); }
  void SetSelectedGameObject(GameObject* object);

  // The input phase's work (the canvases register it).
  void Process();
  void Reset();

 private:
  friend std::unique_ptr<EngineService> MakeEventSystemService();
  EventSystem() = default;
  void PointerDown(int id, Vector2 position);
  void PointerMove(int id, Vector2 position);
  void PointerUp(int id, Vector2 position);
  void Scroll(Vector2 position, Vector2 notches);
  void UpdateRaycast(PointerEventData& data);

  int dragThreshold_ = 10;
  std::map<int, PointerEventData> pointers_;
  Ref<GameObject> selected_;
};

}  // namespace engine
