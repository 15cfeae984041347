#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/rect_transform.h"

// Template data only: the three rectangles an alignment would use. It has no behaviour.
class AutomaticAlignmentFilter : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> viewport;
  engine::Ref<engine::RectTransform> originTrans;
  engine::Ref<engine::RectTransform> contentTrans;
};
