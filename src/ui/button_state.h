#pragma once

#include "engine/object.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "ui/ui_control_state.h"

// Template data: a button's active and inactive looks. Nothing acts on it.
class ButtonState : public UIControlState {
 public:
  State _activeState;
  State _deactiveState;
  engine::Ref<engine::Text> _btnContent;
  engine::Ref<engine::Button> _btnTarget;
};
