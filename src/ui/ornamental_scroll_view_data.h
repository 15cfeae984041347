#pragma once

#include "core/component_base.h"
#include "engine/object.h"
#include "engine/ui/rect_transform.h"

// The decorations an OrnamentalScrollView on the same object slides in while the content is pulled
// past its top or its bottom.
class OrnamentalScrollViewData : public ComponentBase {
 public:
  engine::Ref<engine::RectTransform> topOrnamentTrans;
  engine::Ref<engine::RectTransform> bottomOrnamentTrans;
  bool topOrnamentEnabled = true;
  bool bottomOrnamentEnabled = true;
};
