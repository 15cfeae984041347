/*
 * Three event classes that carry debug text to the listeners of their exact class. Each Create
 * gets its object from GameEventBase and then assigns every field the class declares, so nothing
 * left from an earlier use can show through. A field added here needs its own assignment in
 * Create. Strings are passed by value and moved in.
 */
#pragma once

#include <memory>
#include <string>

#include "core/game_event_base.h"

// Feeds of the debug panel, sent by the debug logger.

namespace DebugEvents {

class DebugSetValue : public GameEventBase<DebugSetValue> {
 public:
  std::string key;
  std::string value;
  bool printToConsole = false;

  static std::unique_ptr<DebugSetValue> Create(std::string key, std::string value, bool printToConsole) {
    auto e = GameEventBase::Create();
    e->key = std::move(key);
    e->value = std::move(value);
    e->printToConsole = printToConsole;
    return e;
  }
};

class DebugClearValue : public GameEventBase<DebugClearValue> {
 public:
  std::string key;

  static std::unique_ptr<DebugClearValue> Create(std::string key) {
    auto e = GameEventBase::Create();
    e->key = std::move(key);
    return e;
  }
};

class DebugException : public GameEventBase<DebugException> {
 public:
  std::string value;

  static std::unique_ptr<DebugException> Create(std::string value) {
    auto e = GameEventBase::Create();
    e->value = std::move(value);
    return e;
  }
};

}  // namespace DebugEvents
