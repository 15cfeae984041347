/*
 * Moves a content rectangle inside a view by drag, wheel, glide or a set position, and reports
 * where it stands. The pointer handlers and position setters move the content at once; LateUpdate
 * glides it or springs it back while no drag is on, measures a drag's velocity against the
 * position kept from the last frame, and invokes the change event. Content and view are compared
 * in the view's local space, and each write of the position goes through
 * SetContentAnchoredPosition, which holds a switched-off axis still. OnDrag does nothing until
 * OnBeginDrag has recorded its start points.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>

#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_math.h"

namespace engine {

std::unique_ptr<Component> ScrollRect::Clone() const {
  std::unique_ptr<Component> copy = CloneAs(*this);
  if (auto* scroll = static_cast<ScrollRect*>(copy.get())) {
    scroll->velocity_ = Vector2();
    scroll->dragging_ = false;
    // Without this the copy would compare itself with the original's last position and could
    // report a change; now its first LateUpdate only records where it stands.
    scroll->hasPrev_ = false;
  }
  return copy;
}

void ScrollRect::RemapReferences(const CloneMap& map) { map.Remap(content_, viewport_, onValueChanged_); }

namespace {
float& At(Vector2& v, int axis) { return axis == 0 ? v.x : v.y; }
float Get(Vector2 v, int axis) { return axis == 0 ? v.x : v.y; }
}  // namespace

RectTransform* ScrollRect::viewport() const {
  if (RectTransform* v = viewport_.Get()) return v;
  return gameObject()->transformAs<RectTransform>();
}

// The bounds helpers and SetContentAnchoredPosition use the content or the view without a null
// check, so each caller passes this test, or the same two null tests, first.
bool ScrollRect::Ready() const { return content_.Get() && viewport() && isActiveAndEnabled(); }

ScrollRect::Bounds ScrollRect::ViewBounds() const {
  Rect r = viewport()->rect();
  return {r.min(), r.max()};
}

// Takes the content's four world corners into the view's local space and grows a box around them,
// so a scale between the two is counted and a rotated content gets its enclosing box.
ScrollRect::Bounds ScrollRect::ContentBounds() const {
  RectTransform* c = content_.Get();
  RectTransform* v = viewport();
  Vector3 corners[4];
  c->GetWorldCorners(corners);
  Affine toView = v->WorldToLocal();
  Vector2 mn{1e30f, 1e30f}, mx{-1e30f, -1e30f};
  for (auto& w : corners) {
    Vector2 p = toView.Point(w).xy();
    mn = {std::min(mn.x, p.x), std::min(mn.y, p.y)};
    mx = {std::max(mx.x, p.x), std::max(mx.y, p.y)};
  }
  return {mn, mx};
}

// How far content moved by delta must still go to lie within its ends; a delta of zero asks how
// far out it is now. An Unrestricted view or a switched-off axis answers 0, which the callers take
// as nothing to correct.
Vector2 ScrollRect::CalculateOffset(Vector2 delta) const {
  Vector2 offset;
  if (movementType_ == MovementType::Unrestricted) return offset;
  Bounds view = ViewBounds(), content = ContentBounds();
  Vector2 pivot = content_->pivot();
  for (int axis = 0; axis < 2; ++axis) {
    if (!(axis == 0 ? horizontal_ : vertical_)) continue;
    ScrollBounds b{Get(content.min, axis), Get(content.max, axis), Get(view.min, axis), Get(view.max, axis)};
    b = AdjustScrollBounds(b, Get(pivot, axis));
    At(offset, axis) = ScrollOffset(b, Get(delta, axis));
  }
  return offset;
}

Vector2 ScrollRect::normalizedPosition() const {
  if (!content_.Get() || !viewport()) return {};
  Bounds view = ViewBounds(), content = ContentBounds();
  Vector2 out;
  for (int axis = 0; axis < 2; ++axis) {
    ScrollBounds b{Get(content.min, axis), Get(content.max, axis), Get(view.min, axis), Get(view.max, axis)};
    b = AdjustScrollBounds(b, Get(content_->pivot(), axis));
    At(out, axis) = NormalizedScrollPosition(b);
  }
  return out;
}

// Only moves the content: velocity_ stays, so a glide carries on from the new place, and the next
// LateUpdate that finds the view ready reports the change.
void ScrollRect::SetNormalized(float value, int axis) {
  if (!content_.Get() || !viewport()) return;
  Bounds view = ViewBounds(), content = ContentBounds();
  ScrollBounds b{Get(content.min, axis), Get(content.max, axis), Get(view.min, axis), Get(view.max, axis)};
  b = AdjustScrollBounds(b, Get(content_->pivot(), axis));
  float shift = ContentShiftForNormalized(b, value);
  Vector2 p = content_->anchoredPosition();
  At(p, axis) += shift;
  SetContentAnchoredPosition(p);
}

void ScrollRect::SetNormalizedPosition(Vector2 v) {
  SetNormalized(v.x, 0);
  SetNormalized(v.y, 1);
}
void ScrollRect::SetHorizontalNormalizedPosition(float v) { SetNormalized(v, 0); }
void ScrollRect::SetVerticalNormalizedPosition(float v) { SetNormalized(v, 1); }

void ScrollRect::SetContentAnchoredPosition(Vector2 p) {
  RectTransform* c = content_.Get();
  Vector2 now = c->anchoredPosition();
  if (!horizontal_) p.x = now.x;
  if (!vertical_) p.y = now.y;
  if (p != now) c->SetAnchoredPosition(p);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = Vector2(); }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  if (!Ready()) return;
  pointerStartLocal_ = Vector2();
  ScreenPointToLocalPointInRectangle(*viewport(), e.position, &pointerStartLocal_);
  // OnDrag places the content from these two start points and the whole pointer travel, not step
  // by step, so the weakened elastic pull is not applied again on top of itself at each event.
  contentStartPosition_ = content_->anchoredPosition();
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!dragging_ || !Ready()) return;
  Vector2 local;
  if (!ScreenPointToLocalPointInRectangle(*viewport(), e.position, &local)) return;
  Vector2 position = contentStartPosition_ + (local - pointerStartLocal_);
  // Past an end, elastic content follows the finger less and less.
  Vector2 offset = CalculateOffset(position - content_->anchoredPosition());
  // This brings the position back to the end, where Clamped content stays. With the end at 0 and a
  // target of 40, the offset is -40 and the position 0; Elastic then subtracts RubberDelta of -40
  // to let part of the pull show.
  position += offset;
  if (movementType_ == MovementType::Elastic) {
    Bounds view = ViewBounds();
    if (offset.x != 0) position.x -= RubberDelta(offset.x, view.max.x - view.min.x);
    if (offset.y != 0) position.y -= RubberDelta(offset.y, view.max.y - view.min.y);
  }
  SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

void ScrollRect::OnScroll(PointerEventData& e) {
  // A wheel step during a drag would be lost anyway, as the next OnDrag places the content from
  // the drag's start points.
  if (!Ready() || dragging_) return;
  // Away from the player shows what lies before: the content moves down, or right. A list that
  // moves one way only takes the wheel's other axis as its own, the desktop's way: down and right
  // both go on towards its end.
  Vector2 step(-e.scrollDelta.x, -e.scrollDelta.y);
  // In a vertical list a scroll delta of (2, 0) gives a step of (-2, 0), so step.y becomes 2 and y
  // grows by 384 at the default sensitivity. The leftover x step is dropped by
  // SetContentAnchoredPosition.
  if (vertical_ && !horizontal_ && std::fabs(step.x) > std::fabs(step.y)) step.y = -step.x;
  if (horizontal_ && !vertical_ && std::fabs(step.y) > std::fabs(step.x)) step.x = -step.y;
  Vector2 position = content_->anchoredPosition() + step * scrollSensitivity_;
  // The wheel stops at the ends: a pull past them would only spring back.
  position += CalculateOffset(position - content_->anchoredPosition());
  velocity_ = Vector2();
  SetContentAnchoredPosition(position);
}

// hasPrev_ is kept, so a move made while disabled is reported by the first LateUpdate after
// enabling.
void ScrollRect::OnDisable() {
  dragging_ = false;
  velocity_ = Vector2();
}

void ScrollRect::LateUpdate() {
  if (!Ready()) return;
  float dt = static_cast<float>(Time::unscaledDeltaTime());
  Vector2 offset = CalculateOffset(Vector2());
  if (!dragging_ && dt > 0 && (offset != Vector2() || velocity_ != Vector2())) {
    Vector2 position = content_->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
      // The spring's target is the end itself, p plus the offset. It starts from the glide's
      // speed, and a speed below 1 is cut to 0 so that a last crawl does not linger.
      if (movementType_ == MovementType::Elastic && Get(offset, axis) != 0) {
        float speed = Get(velocity_, axis);
        float p = Get(position, axis);
        At(position, axis) = SmoothDamp(p, p + Get(offset, axis), speed, elasticity_, dt);
        if (std::fabs(speed) < 1) speed = 0;
        At(velocity_, axis) = speed;
      } else if (inertia_) {
        // The velocity is slowed first and then applied: 300 units a second left after slowing,
        // over 0.02 seconds, moves the content by 6.
        At(velocity_, axis) = Decelerate(Get(velocity_, axis), decelerationRate_, dt);
        At(position, axis) += Get(velocity_, axis) * dt;
      } else {
        At(velocity_, axis) = 0;
      }
    }
    // Clamped content is stopped at its end within the same frame; Elastic content may glide past
    // it and is sprung back from the next frame on.
    if (movementType_ == MovementType::Clamped) {
      position += CalculateOffset(position - content_->anchoredPosition());
    }
    SetContentAnchoredPosition(position);
  }
  if (dragging_ && inertia_ && dt > 0 && hasPrev_) {
    // Must run before prevPosition_ is overwritten below. A move of 6 units in 0.02 seconds is 300
    // a second; the blend factor is 0.2, so a velocity of 0 rises to 60. From 0.1 seconds up the
    // new value is taken whole.
    Vector2 v = (content_->anchoredPosition() - prevPosition_) / dt;
    velocity_ = Vector2::Lerp(velocity_, v, std::min(1.0f, dt * 10));
  }
  Vector2 normalized = normalizedPosition();
  // The normalized position is compared too, since a resized content or view changes it without
  // moving the content.
  if (!hasPrev_ || content_->anchoredPosition() != prevPosition_ || normalized != prevNormalized_) {
    bool first = !hasPrev_;
    // Stored before the event is invoked, so content moved by a listener differs from this record
    // and is reported in the next frame.
    prevPosition_ = content_->anchoredPosition();
    prevNormalized_ = normalized;
    hasPrev_ = true;
    if (!first) onValueChanged_.Invoke(normalized);
  }
}

}  // namespace engine
