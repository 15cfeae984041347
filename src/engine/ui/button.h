#pragma once

#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

// A pressable widget: a click (press and release on it, without a drag taking over) calls its
// listeners while it is interactable. Subclasses may override the pointer down, up and click entries
// and call the base to keep the normal behaviour.
class Button : public Selectable, public IPointerClickHandler {
 public:
  using ButtonClickedEvent = UIEvent<>;
  ButtonClickedEvent& onClick() { return onClick_; }

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  void RemapReferences(const CloneMap& map) override {
    Selectable::RemapReferences(map);
    map.Remap(onClick_);
  }

  void OnPointerClick(PointerEventData& eventData) override;
  // Clicks it as a player would (does nothing when not interactable).
  void Press();

 private:
  ButtonClickedEvent onClick_;
};

}  // namespace engine
