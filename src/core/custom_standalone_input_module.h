#pragma once

#include <map>

#include "engine/ui/event_system.h"

// The pointer input module as the game reads it: the engine's event system, whose pointer table and
// first-touch lookup the screens use for drags over the letter desk.
class CustomStandaloneInputModule {
 public:
  static const std::map<int, engine::PointerEventData>& GetPointerData() {
    return engine::EventSystem::Get().GetPointerData();
  }
  // The pointer data of the first current touch, or nullptr.
  static const engine::PointerEventData* GetPointerDataTouch0() {
    return engine::EventSystem::Get().GetPointerDataTouch0();
  }
};
