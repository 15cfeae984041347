#pragma once

#include "core/component_base.h"
#include "engine/game_object.h"
#include "engine/object.h"

// One indicator dot of a pager: shows its "on" look for the current page, its "off" look otherwise.
class PageSwitchItem : public ComponentBase {
 public:
  enum class State { On = 0, Off = 1 };

  engine::Ref<engine::GameObject> onGo;
  engine::Ref<engine::GameObject> offGo;
  State state = State::On;

  void SetState(State s);
};
