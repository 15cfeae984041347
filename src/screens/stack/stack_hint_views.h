#pragma once

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/rect_transform.h"
#include "screens/base/base_flyable_view.h"
#include "screens/stack/flyer_trail.h"

// The Stack screen's two hint flyers: Hint1 flies to the block it reveals, Hint2 (with its trail) to
// each answer cell it reveals.
class StackHint1View : public BaseFlyableView {
 public:
  static StackHint1View* Create(engine::RectTransform* parent, engine::Vector3 worldPosition);
  void Recycle();
};

class StackHint2View : public BaseFlyableView {
 public:
  static StackHint2View* Create(engine::RectTransform* parent, engine::Vector3 worldPosition);
  void Recycle();
  // The base reset, then the trail starts afresh.
  void Reset() override;

  engine::Ref<FlyerTrail> trailRender;
};
