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
// (inside a dispatch they are marked and skipped). A registration may name the component it belongs
// to (`owner`), so its handlers also go when only that component is destroyed; components of the game
// (MonoBehaviourBase) register through an EventRegistrar, which names them every time.
class GameEventComponent final : public engine::Component {
 public:
  // The holder of `object`, added when missing. A missing bus means the bus singleton.
  static GameEventComponent* Create(engine::GameObject* object, EventManager* eventManager = nullptr);

  ~GameEventComponent() override;

  // `owner` (none: the object only) is only compared, never read.
  template <class T>
  std::shared_ptr<EventListener> Listen(std::function<void(const T&)> handler,
                                        const engine::Component* owner = nullptr) {
    std::shared_ptr<EventListener> handle;
    if (EventManager* bus = _eventManager.Get()) handle = bus->Listen<T>(std::move(handler));
    Remember(handle, owner);
    return handle;
  }
  // Defines the sticky property T through a provider of its current value.
  template <class T>
  std::shared_ptr<EventListener> DefineProperty(std::function<std::unique_ptr<T>()> provider,
                                                const engine::Component* owner = nullptr) {
    std::shared_ptr<EventListener> handle;
    if (EventManager* bus = _eventManager.Get()) handle = bus->ObserveListen<T>(std::move(provider));
    Remember(handle, owner);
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
  void Remember(const std::shared_ptr<EventListener>& handle, const engine::Component* owner) {
    _listeners.push_back({handle, owner});
  }

  std::vector<Entry> _listeners;
  engine::Ref<EventManager> _eventManager;
};

// One component's hand on its object's holder: what goes through it belongs to that component.
// The owner travels with each registration instead of being remembered by the shared holder, so a
// sibling asking for the holder in between changes nothing. A small value: take it for the length
// of a call (`GetEventComp()->Listen<T>(...)`); a holder that is gone makes every call a no-op.
class EventRegistrar {
 public:
  EventRegistrar(GameEventComponent* holder, const engine::Component* owner) : _holder(holder), _owner(owner) {}

  EventRegistrar* operator->() { return this; }
  explicit operator bool() const { return _holder.Get() != nullptr; }
  GameEventComponent* holder() const { return _holder.Get(); }

  template <class T>
  std::shared_ptr<EventListener> Listen(std::function<void(const T&)> handler) {
    GameEventComponent* h = _holder.Get();
    return h ? h->Listen<T>(std::move(handler), _owner) : nullptr;
  }
  template <class T>
  std::shared_ptr<EventListener> DefineProperty(std::function<std::unique_ptr<T>()> provider) {
    GameEventComponent* h = _holder.Get();
    return h ? h->DefineProperty<T>(std::move(provider), _owner) : nullptr;
  }
  template <class T>
  void NotifyProperty() {
    if (GameEventComponent* h = _holder.Get()) h->NotifyProperty<T>();
  }
  void Send(std::unique_ptr<GameEvent> event) {
    if (GameEventComponent* h = _holder.Get()) h->Send(std::move(event));
  }
  template <class T>
  void Send() {
    if (GameEventComponent* h = _holder.Get()) h->Send<T>();
  }
  void RemoveListener(const std::shared_ptr<EventListener>& handle) {
    if (GameEventComponent* h = _holder.Get()) h->RemoveListener(handle);
  }
  // Everything the holder keeps, every owner's.
  void ClearListeners() {
    if (GameEventComponent* h = _holder.Get()) h->ClearListeners();
  }
  EventManager* eventManager() const { return _holder.Get() ? _holder.Get()->eventManager() : nullptr; }
  // Everything the holder keeps, every owner's.
  std::size_t listenerCount() const { return _holder.Get() ? _holder.Get()->listenerCount() : 0; }

 private:
  engine::Ref<GameEventComponent> _holder;
  const engine::Component* _owner;
};
