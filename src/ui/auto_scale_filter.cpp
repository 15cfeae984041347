/*
 * Each frame, an item's sideways distance from a centre is turned into a uniform scale.
 */
#include "ui/auto_scale_filter.h"

#include <cmath>

float AutoScaleFilter::ScaleAt(float d) {
  // Halfway out, at 150 units, the formula below gives 0.5 * 0.3 + 0.8 = 0.95.
  if (d >= LIMIT_DIS_2_CENTER) return LIMIT_SCALE_MIN;
  return (1.0f - d / LIMIT_DIS_2_CENTER) * (LIMIT_SCALE_MAX - LIMIT_SCALE_MIN) + LIMIT_SCALE_MIN;
}

void AutoScaleFilter::LateUpdate() {
  engine::RectTransform* origin = originTrans.Get();
  engine::RectTransform* item = scaleTrans.Get();
  if (!origin || !item) return;
  const float d = std::fabs(origin->InverseTransformPoint(item->position()).x);
  const float s = ScaleAt(d);
  item->SetLocalScale(engine::Vector3(s, s, s));
}
