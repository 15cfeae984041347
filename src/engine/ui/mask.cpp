/*
 * Clips drawing to the object's world rectangle and tests touches against it; with no
 * RectTransform the clip rectangle is a default one and touches pass.
 */
#include "engine/ui/mask.h"

#include "engine/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

RectTransform* RectMask2D::rectTransform() const { return gameObject()->transformAs<RectTransform>(); }

Rect RectMask2D::ClipRect() const {
  RectTransform* rt = rectTransform();
  return rt ? rt->worldRect() : Rect();
}

bool RectMask2D::IsRaycastLocationValid(Vector2 screenPoint) const {
  RectTransform* rt = rectTransform();
  return !rt || RectangleContainsScreenPoint(*rt, screenPoint);
}

}  // namespace engine
