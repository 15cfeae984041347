/*
 * Keeps one object's bus registrations together, so they can be withdrawn singly, by owning
 * component or all at once. Create finds or adds the holder and gives it a bus; each removal takes
 * the handle off the bus and out of _listeners. When the bus is gone, the list is still cleaned
 * up.
 */
#include "core/game_event_component.h"

#include <algorithm>

GameEventComponent* GameEventComponent::Create(engine::GameObject* object, EventManager* eventManager) {
  if (object == nullptr) return nullptr;
  if (eventManager == nullptr) eventManager = EventManager::Instance();
  // A holder whose bus is alive keeps it whatever the argument says, because its listeners are
  // registered there.
  GameEventComponent* holder = object->GetComponent<GameEventComponent>();
  if (holder == nullptr) {
    holder = object->AddComponent<GameEventComponent>();
    holder->_eventManager = eventManager;
  } else if (!holder->_eventManager.Get()) {
    holder->_eventManager = EventManager::Instance();
  }
  return holder;
}

// NOTE: also here, not only in OnDestroy: a holder on an object that was never active is never awoken,
// and the engine runs OnDestroy only for awoken components.
GameEventComponent::~GameEventComponent() { ClearListeners(); }

void GameEventComponent::Send(std::unique_ptr<GameEvent> event) {
  if (EventManager* bus = _eventManager.Get()) bus->Send(std::move(event));
}

void GameEventComponent::RemoveListener(const std::shared_ptr<EventListener>& handle) {
  if (EventManager* bus = _eventManager.Get()) bus->RemoveListener(handle);
  auto it = std::find_if(_listeners.begin(), _listeners.end(), [&](const Entry& e) { return e.handle == handle; });
  if (it != _listeners.end()) _listeners.erase(it);
}

// Runs from OnDestroy and again from the destructor; the second pass finds an empty list.
void GameEventComponent::ClearListeners() {
  EventManager* bus = _eventManager.Get();
  for (const auto& entry : _listeners) {
    if (bus) bus->RemoveListener(entry.handle);
  }
  _listeners.clear();
}

void GameEventComponent::ClearListenersOf(const engine::Component* owner) {
  if (!owner) return;
  EventManager* bus = _eventManager.Get();
  std::erase_if(_listeners, [&](const Entry& e) {
    if (e.owner != owner) return false;
    if (bus) bus->RemoveListener(e.handle);
    return true;
  });
}
