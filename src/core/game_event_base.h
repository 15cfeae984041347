#pragma once

#include <memory>

#include "core/event_object_pool.h"
#include "core/game_event.h"

class EventListener;

// Base of every concrete event class, T being the class itself:
//
//   namespace UIEvents {
//   class RefreshCoin : public GameEventBase<RefreshCoin> {
//    public:
//     int coin = 0;
//     static std::unique_ptr<RefreshCoin> Create(int coin) {
//       auto e = GameEventBase::Create();
//       e->coin = coin;
//       return e;
//     }
//   };
//   }
//
// Create hands out the class's pooled spare; the event belongs to the bus from Send on, so a
// handler must not keep it past its call.
template <class T, class Base = GameEvent>
class GameEventBase : public Base {
 public:
  EventType eventType() const override { return EventTypeOf<T>(); }
  void Recycle() override { static_cast<T&>(*this) = T(); }
  static std::unique_ptr<T> Create() { return EventObjectPool::Instance().GetNew<T>(); }
};

// The question "what is the current value?" of a sticky property: sent when a listener of the
// property's class subscribes (listener = the newcomer) or to broadcast a change (listener = none).
class GameListenEventBase : public GameEvent {
 public:
  // The newcomer, only read during the dispatch that carries it; none for a broadcast request.
  std::weak_ptr<EventListener> listener;
  bool hasListener = false;
};

// The listen event of event class T.
template <class T>
class GameListenEvent : public GameEventBase<GameListenEvent<T>, GameListenEventBase> {
 public:
  static std::unique_ptr<GameListenEvent> Create(const std::shared_ptr<EventListener>& listener) {
    auto e = GameEventBase<GameListenEvent<T>, GameListenEventBase>::Create();
    e->listener = listener;
    e->hasListener = listener != nullptr;
    return e;
  }
};
