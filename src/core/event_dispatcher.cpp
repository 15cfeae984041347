#include "core/event_dispatcher.h"

#include <algorithm>

#include "core/event_manager.h"

void EventDispatcher::Dispatch(const GameEvent& event) {
  ++dispactchingLevel;
  // Handlers may append (reallocating the list) but never remove during the walk, so each listener
  // is read again by index and kept alive by the list itself.
  for (int i = static_cast<int>(listeners.size()) - 1; i >= 0; --i) {
    EventListener* listener = listeners[static_cast<std::size_t>(i)].get();
    if (listener->IsDeleted()) continue;
    HandleListener(event, *listener);
  }
  --dispactchingLevel;
  if (dispactchingLevel <= 0) Purge();
}

void EventDispatcher::Remove(EventListener* listener) {
  if (dispactchingLevel > 0) {
    listener->MarkDeleted();
    return;
  }
  // Marked too: a holder's handle then reads as removed.
  listener->MarkDeleted();
  auto it = std::find_if(listeners.begin(), listeners.end(), [&](const auto& l) { return l.get() == listener; });
  if (it != listeners.end()) listeners.erase(it);
}

void EventDispatcher::RemoveAll() {
  for (auto& l : listeners) l->MarkDeleted();
  if (dispactchingLevel <= 0) listeners.clear();
}

void EventDispatcher::Purge() {
  std::erase_if(listeners, [](const auto& l) { return l->IsDeleted(); });
}

void ObserveEventDispatcher::HandleListener(const GameEvent& event, EventListener& provider) {
  const auto& question = static_cast<const GameListenEventBase&>(event);
  if (question.hasListener) {
    // Only the newcomer hears the value; a failed provider or a newcomer removed meanwhile is skipped.
    auto newcomer = question.listener.lock();
    if (!newcomer || newcomer->IsDeleted()) return;
    std::unique_ptr<GameEvent> value = provider.GetEvent();
    if (value) newcomer->CallDelegate(*value);
    return;
  }
  _eventManager->Send(provider.GetEvent());
}
