#pragma once

#include <functional>

#include "core/component_base.h"
#include "engine/ui/event_interfaces.h"

// Passes the start of a drag on its object to an action (none set: nothing happens). The action is
// kept as long as the component; one that touches another object should hold a weak handle to it.
class OnBeginDragHandler : public ComponentBase, public engine::IBeginDragHandler {
 public:
  std::function<void(engine::PointerEventData&)> onBeginDragAction;

  void OnBeginDrag(engine::PointerEventData& eventData) override {
    if (onBeginDragAction) onBeginDragAction(eventData);
  }
};
