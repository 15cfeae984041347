#pragma once

#include <string>
#include <typeinfo>

// The run-time identity of an event class: the key of the bus's dispatchers and of the event pool.
// One instance per class, so identity is the address.
class EventTypeInfo {
 public:
  explicit EventTypeInfo(const std::type_info& type);
  EventTypeInfo(const EventTypeInfo&) = delete;
  EventTypeInfo& operator=(const EventTypeInfo&) = delete;

  // The simple class name for the log ("SwitchToMapDialog", "GameListenEvent<PropSoundOn>").
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

using EventType = const EventTypeInfo*;

template <class T>
EventType EventTypeOf() {
  static const EventTypeInfo info(typeid(T));
  return &info;
}

// Root of every event. Concrete classes derive from GameEventBase<Self>, which supplies the exact
// class identity; the bus never matches a listener of a base class.
class GameEvent {
 public:
  virtual ~GameEvent() = default;
  virtual EventType eventType() const = 0;
  // Back to a default-made event, so a pooled spare keeps nothing of its last use alive (the
  // closures and handles it carried).
  virtual void Recycle() = 0;

 protected:
  GameEvent() = default;
  GameEvent(const GameEvent&) = default;
  GameEvent& operator=(const GameEvent&) = default;
};
