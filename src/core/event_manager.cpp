/*
 * Routes each event to the dispatcher of its exact class and then hands the object to the pool.
 */
#include "core/event_manager.h"

EventManager::EventManager() = default;
EventManager::~EventManager() = default;

void EventManager::Send(std::unique_ptr<GameEvent> event) {
  if (!event) return;
  if (EventDispatcher* d = Find(event->eventType())) d->Dispatch(*event);
  // Runs after the dispatch because handlers get a reference to this object; an event without a
  // dispatcher is pooled too.
  EventObjectPool::Instance().Free(std::move(event));
}

void EventManager::GlobalSend(std::unique_ptr<GameEvent> event) {
  if (EventManager* bus = Instance()) {
    bus->Send(std::move(event));
  } else {
    EventObjectPool::Instance().Free(std::move(event));
  }
}

void EventManager::RemoveListener(EventListener* listener) {
  if (listener == nullptr) return;
  if (EventDispatcher* d = Find(listener->eventType())) d->Remove(listener);
}

void EventManager::RemoveAllListenersForEvent(EventType type) {
  if (EventDispatcher* d = Find(type)) d->RemoveAll();
}

int EventManager::ListenerCount(EventType type) const {
  EventDispatcher* d = Find(type);
  return d ? static_cast<int>(d->listeners.size()) : 0;
}

EventDispatcher* EventManager::Find(EventType type) const {
  // Uses find and not operator[], so sending or counting a class nobody registered for adds no
  // empty entry.
  auto it = _dispatchers.find(type);
  return it == _dispatchers.end() ? nullptr : it->second.get();
}
