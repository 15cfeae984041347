#pragma once

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"

class GameEventComponent;  // include "core/game_event_component.h" to use them
class EventRegistrar;

// Root of the game's own scene components: gives every component its object's event holder, through
// which it registers listeners that end with the object.
class MonoBehaviourBase : public engine::Component {
 public:
  MonoBehaviourBase() = default;
  // A copy (Resources::Instantiate of an object) makes its own subscriptions.
  MonoBehaviourBase(const MonoBehaviourBase& other) : engine::Component(other) {}
  // Takes the listeners this component registered through its holder off the bus.
  ~MonoBehaviourBase() override;

  // The holder of this component's object, added on first use (bound to the bus singleton), as seen
  // by this component: what is registered through it belongs to this component and goes with it.
  EventRegistrar GetEventComp();

  // Adds a T component to the same object.
  template <class T, class... Args>
  T* Create(Args&&... args) {
    return gameObject()->AddComponent<T>(std::forward<Args>(args)...);
  }

 private:
  engine::Ref<GameEventComponent> _eventComp;
};
