#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/rect_transform.h"

// Scales an item by its horizontal distance from a centre: 1.1 at the centre, falling linearly to
// 0.8 at 300 units and beyond (a carousel look). Runs every frame after all updates.
class AutoScaleFilter : public engine::Component {
 public:
  static constexpr float LIMIT_DIS_2_CENTER = 300.0f;
  static constexpr float LIMIT_SCALE_MIN = 0.8f;
  static constexpr float LIMIT_SCALE_MAX = 1.1f;

  // The centre's space and the item scaled.
  engine::Ref<engine::RectTransform> originTrans;
  engine::Ref<engine::RectTransform> scaleTrans;

  // The scale at a distance d from the centre.
  static float ScaleAt(float d);
  void LateUpdate() override;
};
