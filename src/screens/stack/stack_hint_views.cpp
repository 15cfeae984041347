/*
 * Ties each hint flyer to its own pool kind: Create and Recycle hand the shared flyable base the
 * same kind, and the two must stay matched.
 */
#include "screens/stack/stack_hint_views.h"

StackHint1View* StackHint1View::Create(engine::RectTransform* parent, engine::Vector3 worldPosition) {
  return BaseFlyableView::Create<StackHint1View>(ReusableGameObjectType::StackHint1View, parent, worldPosition);
}

void StackHint1View::Recycle() { BaseFlyableView::Recycle(ReusableGameObjectType::StackHint1View); }

StackHint2View* StackHint2View::Create(engine::RectTransform* parent, engine::Vector3 worldPosition) {
  return BaseFlyableView::Create<StackHint2View>(ReusableGameObjectType::StackHint2View, parent, worldPosition);
}

void StackHint2View::Recycle() { BaseFlyableView::Recycle(ReusableGameObjectType::StackHint2View); }

// The trail reference may be empty, and the base reset still runs then.
void StackHint2View::Reset() {
  BaseFlyableView::Reset();
  if (FlyerTrail* trail = trailRender.Get()) trail->Clear();
}
