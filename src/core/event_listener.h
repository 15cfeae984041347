#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "core/game_event_base.h"

// A registration on the bus, owned by its dispatcher's list (and shared with the holder that made
// it, so a handle stays safe to pass back after the bus purged it). Marking it deleted is final: a
// marked listener is never called again.
class EventListener {
 public:
  virtual ~EventListener() = default;
  EventListener(const EventListener&) = delete;
  EventListener& operator=(const EventListener&) = delete;

  // The event class this listener is registered for.
  virtual EventType eventType() const = 0;
  virtual void MarkDeleted() { _isDeleted = true; }
  virtual bool IsDeleted() const { return _isDeleted; }
  virtual void CallDelegate(const GameEvent& event) {}
  // The current value of a property provider; none in the base and when the provider fails.
  virtual std::unique_ptr<GameEvent> GetEvent() { return nullptr; }

 protected:
  EventListener() = default;
  // Logs "Exception in listener: {class}" and then the exception itself.
  static void LogListenerException(EventType type, std::exception_ptr error);

 private:
  bool _isDeleted = false;
};

// A handler of events of class T.
template <class T>
class EventListenerForEvent final : public EventListener {
 public:
  using EventDelegate = std::function<void(const T&)>;
  explicit EventListenerForEvent(EventDelegate handler) : _delegate(std::move(handler)) {}

  EventType eventType() const override { return EventTypeOf<T>(); }
  void CallDelegate(const GameEvent& event) override {
    try {
      _delegate(static_cast<const T&>(event));
    } catch (...) {
      LogListenerException(EventTypeOf<T>(), std::current_exception());
    }
  }

 private:
  EventDelegate _delegate;
};

// A provider of the current value of the sticky property T; it hears GameListenEvent<T>.
template <class T>
class EventListenerObserve final : public EventListener {
 public:
  using EventDelegate = std::function<std::unique_ptr<T>()>;
  explicit EventListenerObserve(EventDelegate provider) : _delegate(std::move(provider)) {}

  EventType eventType() const override { return EventTypeOf<GameListenEvent<T>>(); }
  std::unique_ptr<GameEvent> GetEvent() override {
    try {
      return _delegate();
    } catch (...) {
      LogListenerException(EventTypeOf<GameListenEvent<T>>(), std::current_exception());
      return nullptr;
    }
  }

 private:
  EventDelegate _delegate;
};
