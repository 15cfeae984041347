#pragma once

#include <functional>
#include <memory>
#include <unordered_map>

#include "core/event_dispatcher.h"
#include "core/event_listener.h"
#include "core/game_event_base.h"
#include "core/singleton.h"

// The event bus: typed events delivered synchronously on the main thread to every listener of their
// exact class, newest listener first, before Send returns. Sticky properties: a provider defined with
// ObserveListen answers every new listener of its class at once and broadcasts on NotifyProperty.
//
// Re-entrant: handlers may send, listen and remove listeners (themselves included) during a dispatch;
// see EventDispatcher for what they see. Handlers are std::functions: whatever they capture must
// outlive their registration, which is why components register through their GameEventComponent,
// which removes them when its object is destroyed. A handler's exception is caught and logged and the
// dispatch goes on.
//
// Ownership: Send takes the event; afterwards it is its class's pooled spare (or destroyed when the
// pool already has one). Sending allocates nothing once each class has been sent once.
//
// The bus is the singleton EventManager::Instance(); GlobalSend drops the event once it is gone.
class EventManager final : public Singleton<EventManager> {
 public:
  EventManager();
  ~EventManager() override;

  // Registers a handler of T; a provider of T answers it at once. None for an empty handler.
  template <class T>
  std::shared_ptr<EventListener> Listen(std::function<void(const T&)> handler) {
    if (!handler) return nullptr;
    auto listener = std::make_shared<EventListenerForEvent<T>>(std::move(handler));
    DispatcherFor<NormalEventDispatcher>(EventTypeOf<T>()).Add(listener);
    Send(GameListenEvent<T>::Create(listener));
    return listener;
  }

  // Registers a provider of T's current value and broadcasts that value at once.
  template <class T>
  std::shared_ptr<EventListener> ObserveListen(std::function<std::unique_ptr<T>()> provider) {
    if (!provider) return nullptr;
    auto listener = std::make_shared<EventListenerObserve<T>>(std::move(provider));
    DispatcherFor<ObserveEventDispatcher>(EventTypeOf<GameListenEvent<T>>()).Add(listener);
    Send(listener->GetEvent());
    return listener;
  }

  void Send(std::unique_ptr<GameEvent> event);
  // Send on the bus singleton; the event is dropped (pooled) once the bus is gone (after shutdown).
  static void GlobalSend(std::unique_ptr<GameEvent> event);
  template <class T>
  static void GlobalSend() {
    if (EventManager* bus = Instance()) bus->Send<T>();
  }

  // Calls the listeners of T with a default T that is not pooled (the form without an event object).
  template <class T>
  void Send() {
    T event;
    if (EventDispatcher* d = Find(EventTypeOf<T>())) d->Dispatch(event);
  }

  // None is ignored.
  void RemoveListener(EventListener* listener);
  void RemoveListener(const std::shared_ptr<EventListener>& listener) { RemoveListener(listener.get()); }
  // Only the event's class counts.
  void RemoveAllListenersForEvent(const GameEvent& event) { RemoveAllListenersForEvent(event.eventType()); }
  void RemoveAllListenersForEvent(EventType type);

  // Broadcasts the property T: its providers send their current value to every listener of T.
  template <class T>
  void NotifyProperty() {
    Send(GameListenEvent<T>::Create(nullptr));
  }

  // How many listeners of the class are registered (marked ones included until purged).
  int ListenerCount(EventType type) const;

 private:
  EventDispatcher* Find(EventType type) const;
  template <class D>
  EventDispatcher& DispatcherFor(EventType type) {
    auto& slot = _dispatchers[type];
    if (!slot) {
      if constexpr (std::is_same_v<D, ObserveEventDispatcher>) {
        slot = std::make_unique<ObserveEventDispatcher>(type, this);
      } else {
        slot = std::make_unique<D>(type);
      }
    }
    return *slot;
  }

  // Dispatchers are never removed, so a pointer to one stays valid while handlers add classes.
  std::unordered_map<EventType, std::unique_ptr<EventDispatcher>> _dispatchers;
};
