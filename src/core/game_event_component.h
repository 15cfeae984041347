#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/event_manager.h"
#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"

// The per-object listener holder: registers listeners on the bus for its object and removes every
// one of them when the object is destroyed, so screens and logic components never unregister by hand.
// Handlers may capture the object's components: they are never called after the object is destroyed
// (inside a dispatch they are marked and skipped). A component of the game (MonoBehaviourBase) that
// asks for the holder with GetEventComp becomes the owner of what it registers next, so its handlers
// also go when only that component is destroyed.
class GameEventComponent final : public engine::Component {
 public:
  // The holder of `object`, added when missing. A missing bus means the bus singleton.
  static GameEventComponent* Create(engine::GameObject* object, EventManager* eventManager = nullptr);

  ~GameEventComponent() override;

  template <class T>
  std::shared_ptr<EventListener> Listen(std::function<void(const T&)> handler) {
    std::shared_ptr<EventListener> handle;
    if (EventManager* bus = _eventManager.Get()) handle = bus->Listen<T>(std::move(handler));
    Remember(handle);
    return handle;
  }
  // Defines the sticky property T through a provider of its current value.
  template <class T>
  std::shared_ptr<EventListener> DefineProperty(std::function<std::unique_ptr<T>()> provider) {
    std::shared_ptr<EventListener> handle;
    if (EventManager* bus = _eventManager.Get()) handle = bus->ObserveListen<T>(std::move(provider));
    Remember(handle);
    return handle;
  }
  // Broadcasts the property T after its owner changed the value.
  template <class T>
  void NotifyProperty() {
    if (EventManager* bus = _eventManager.Get()) bus->NotifyProperty<T>();
  }
  void Send(std::unique_ptr<GameEvent> event);
  template <class T>
  void Send() {
    if (EventManager* bus = _eventManager.Get()) bus->Send<T>();
  }

  void RemoveListener(const std::shared_ptr<EventListener>& handle);
  void ClearListeners();
  // What is registered from now on belongs to `owner` (none: to the object only).
  void SetRegistrant(const engine::Component* owner) { _registrant = owner; }
  // Removes the listeners `owner` registered; the address is only compared, never read.
  void ClearListenersOf(const engine::Component* owner);

  EventManager* eventManager() const { return _eventManager.Get(); }
  std::size_t listenerCount() const { return _listeners.size(); }

 protected:
  void OnDestroy() override { ClearListeners(); }

 private:
  struct Entry {
    std::shared_ptr<EventListener> handle;
    const engine::Component* owner;
  };
  void Remember(const std::shared_ptr<EventListener>& handle) { _listeners.push_back({handle, _registrant}); }

  std::vector<Entry> _listeners;
  const engine::Component* _registrant = nullptr;
  engine::Ref<EventManager> _eventManager;
};
