#include "core/event_object_pool.h"

EventObjectPool& EventObjectPool::Instance() {
  // Never destroyed: events may still be returned while static objects are torn down at exit.
  static EventObjectPool* _instance = new EventObjectPool();
  return *_instance;
}

std::unique_ptr<GameEvent> EventObjectPool::Take(EventType type) {
  auto it = _dict.find(type);
  if (it == _dict.end()) return nullptr;
  return std::move(it->second);
}

void EventObjectPool::Free(std::unique_ptr<GameEvent> event) {
  if (!event) return;
  auto& slot = _dict[event->eventType()];
  if (slot) return;
  event->Recycle();
  slot = std::move(event);
}

void EventObjectPool::Clear() {
  for (auto& [type, spare] : _dict) spare.reset();
}

bool EventObjectPool::HasSpare(EventType type) const {
  auto it = _dict.find(type);
  return it != _dict.end() && it->second;
}
