#pragma once

#include <map>

#include "engine/component.h"
#include "engine/object.h"
#include "ui/ui_control_state.h"

// Template data: the states of a control group by key and the one focused by default. Nothing acts
// on it.
class ControlGroup : public engine::Component {
 public:
  engine::Ref<UIControlState> _defaultFocus;
  std::map<int, engine::Ref<UIControlState>> _groups;

  std::map<int, engine::Ref<UIControlState>>& Groups() { return _groups; }
};
