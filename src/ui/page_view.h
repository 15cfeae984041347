#pragma once

#include "core/component_base.h"

// One page of a pager. Its clip player's default clip plays while it is the current page.
class PageView : public ComponentBase {
 public:
  void PlayAnim();
  // Back to the clip's first frame, stopped, with every particle system below it stopped and empty.
  void StopAnim();
};
