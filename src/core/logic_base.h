#pragma once

#include "core/component_base.h"

// Base of the logic components hosted by the runtime object (account, ads, analytics, user data,
// scene routing, ...): each subscribes to its events in registerEvents, through its event holder, when
// it wakes.
class LogicBase : public ComponentBase {
 protected:
  virtual void registerEvents() {}
  void Awake() override { registerEvents(); }
};
