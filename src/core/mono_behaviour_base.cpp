#include "core/mono_behaviour_base.h"

#include "core/game_event_component.h"

GameEventComponent* MonoBehaviourBase::GetEventComp() {
  if (GameEventComponent* comp = _eventComp.Get()) return comp;
  _eventComp = GameEventComponent::Create(gameObject(), nullptr);
  return _eventComp.Get();
}
