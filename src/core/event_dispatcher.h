#pragma once

#include <memory>
#include <vector>

#include "core/event_listener.h"

class EventManager;

// The listeners of one event class, in registration order. Changing the list during a dispatch is a
// designed case: a listener added during a walk is not called for that event (the next send calls it
// first); a removed one is only marked, skipped by every walk that has not reached it, and purged
// when the outermost dispatch of this class ends, so the walks' indices stay valid.
class EventDispatcher {
 public:
  explicit EventDispatcher(EventType type) : eventType(type) {}
  virtual ~EventDispatcher() = default;
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  // Calls every live listener, newest first.
  void Dispatch(const GameEvent& event);
  void Add(std::shared_ptr<EventListener> listener) { listeners.push_back(std::move(listener)); }
  // Removes at once, or marks it while a dispatch of this class runs.
  void Remove(EventListener* listener);
  void RemoveAll();

  virtual void HandleListener(const GameEvent& event, EventListener& listener) = 0;

  const EventType eventType;
  int dispactchingLevel = 0;
  std::vector<std::shared_ptr<EventListener>> listeners;

 private:
  void Purge();
};

class NormalEventDispatcher final : public EventDispatcher {
 public:
  using EventDispatcher::EventDispatcher;
  void HandleListener(const GameEvent& event, EventListener& listener) override { listener.CallDelegate(event); }
};

// Serves the listen-event classes: each provider answers a newcomer directly, or a broadcast request
// by sending its value to every listener of the property.
class ObserveEventDispatcher final : public EventDispatcher {
 public:
  ObserveEventDispatcher(EventType type, EventManager* eventManager)
      : EventDispatcher(type), _eventManager(eventManager) {}
  void HandleListener(const GameEvent& event, EventListener& listener) override;

 private:
  EventManager* _eventManager;  // the bus that owns this dispatcher
};
