#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/sprite.h"

class ControlGroup;

// Template data: one state of a control group (which group it belongs to, which states go with
// it). Nothing acts on it.
class UIControlState : public engine::Component {
 public:
  // A look: a sprite and a caption.
  struct State {
    std::shared_ptr<engine::Sprite> sprite;
    std::string text;
  };

  engine::Ref<ControlGroup> _belongGroup;
  std::vector<engine::Ref<UIControlState>> _attachments;
};
