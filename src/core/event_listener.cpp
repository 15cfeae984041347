/*
 * Logs the event class, then the exception's own message.
 */
#include "core/event_listener.h"

#include <stdexcept>
#include <string>

#include "engine/log.h"

void EventListener::LogListenerException(EventType type, std::exception_ptr error) {
  engine::Log::Error("Exception in listener: " + type->Name());
  // An exception_ptr cannot be inspected directly; rethrowing it lets the handlers sort it by
  // type.
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
  } catch (...) {
    engine::Log::Error("unknown exception");
  }
}
