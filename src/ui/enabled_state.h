#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "ui/ui_control_state.h"

// Template data: the components a state would switch on and off. Nothing acts on it.
class EnabledState : public UIControlState {
 public:
  std::vector<engine::Ref<engine::Component>> _targets;
  std::vector<engine::Ref<engine::Component>> _antiTargets;
};
