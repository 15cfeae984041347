#pragma once

#include <memory>
#include <unordered_map>

#include "core/game_event.h"

// At most one spare event object per class, so that the create-send-return round trip of the bus
// allocates nothing once a class has been sent once. A spare is reset as it is kept (Recycle), so
// it holds no closure or handle of its last use; every class's Create sets all of its fields.
// Main thread only.
class EventObjectPool {
 public:
  static EventObjectPool& Instance();

  // The spare of class T, or a new default-constructed T.
  template <class T>
  std::unique_ptr<T> GetNew() {
    std::unique_ptr<GameEvent> spare = Take(EventTypeOf<T>());
    if (spare) return std::unique_ptr<T>(static_cast<T*>(spare.release()));
    return std::make_unique<T>();
  }
  // The spare of the class, or none (the untyped twin cannot construct).
  std::unique_ptr<GameEvent> GetNew(EventType type) { return Take(type); }

  // Keeps the event as its class's spare, or destroys it when there already is one.
  void Free(std::unique_ptr<GameEvent> event);
  void Clear();

  bool HasSpare(EventType type) const;

 private:
  EventObjectPool() = default;
  std::unique_ptr<GameEvent> Take(EventType type);

  // NOTE: a slot is emptied, never erased, so steady-state use does not touch the map's nodes.
  std::unordered_map<EventType, std::unique_ptr<GameEvent>> _dict;
};
