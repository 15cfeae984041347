#include "core/mono_behaviour_base.h"

#include "core/game_event_component.h"

MonoBehaviourBase::~MonoBehaviourBase() {
  // A holder gone with the object has already cleared everything.
  if (GameEventComponent* comp = _eventComp.Get()) comp->ClearListenersOf(this);
}

EventRegistrar MonoBehaviourBase::GetEventComp() {
  if (!_eventComp.Get()) _eventComp = GameEventComponent::Create(gameObject(), nullptr);
  return EventRegistrar(_eventComp.Get(), this);
}
