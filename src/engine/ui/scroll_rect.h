#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/event_interfaces.h"
#include "engine/ui/ui_event.h"

namespace engine {

class RectTransform;

// A view that the player drags its content through. Elastic content can be pulled past its ends
// (the pull weakens as it grows) and springs back when let go; the normalized position then reads
// outside 0..1 until it is back. Let go while moving, it glides on and slows down (inertia).
// The content should be a child of the viewport. The mouse wheel (and a touchpad's two-finger
// scroll) moves the content by `scrollSensitivity` per notch and stops at its ends without a pull;
// a view that scrolls one way only takes either axis of the wheel as its own.
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };
  using ScrollRectEvent = UIEvent<Vector2>;

  // The settings and the scroll position; a drag or a glide in progress stays with the original.
  std::unique_ptr<Component> Clone() const override;
  void RemapReferences(const CloneMap& map) override;

  RectTransform* content() const { return content_.Get(); }
  void SetContent(RectTransform* rt) { content_ = rt; }
  // The clipping view; its own rectangle when unset.
  RectTransform* viewport() const;
  void SetViewport(RectTransform* rt) { viewport_ = rt; }
  bool horizontal() const { return horizontal_; }
  void SetHorizontal(bool v) { horizontal_ = v; }
  bool vertical() const { return vertical_; }
  void SetVertical(bool v) { vertical_ = v; }
  MovementType movementType() const { return movementType_; }
  void SetMovementType(MovementType m) { movementType_ = m; }
  float elasticity() const { return elasticity_; }
  void SetElasticity(float e) { elasticity_ = e; }
  bool inertia() const { return inertia_; }
  void SetInertia(bool v) { inertia_ = v; }
  float decelerationRate() const { return decelerationRate_; }
  void SetDecelerationRate(float r) { decelerationRate_ = r; }
  // Content units a notch of the wheel moves.
  float scrollSensitivity() const { return scrollSensitivity_; }
  void SetScrollSensitivity(float s) { scrollSensitivity_ = s; }

  // 0 at the left/bottom end, 1 at the right/top end.
  Vector2 normalizedPosition() const;
  void SetNormalizedPosition(Vector2 value);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float v);
  float verticalNormalizedPosition() const { return normalizedPosition().y; }
  void SetVerticalNormalizedPosition(float v);
  Vector2 velocity() const { return velocity_; }
  void SetVelocity(Vector2 v) { velocity_ = v; }
  void StopMovement() { velocity_ = Vector2(); }
  bool dragging() const { return dragging_; }

  // Called with the normalized position whenever the content moved, once per frame at most.
  ScrollRectEvent& onValueChanged() { return onValueChanged_; }

  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;
  void OnScroll(PointerEventData& e) override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  struct Bounds {
    Vector2 min, max;
  };
  bool Ready() const;
  Bounds ViewBounds() const;
  Bounds ContentBounds() const;
  Vector2 CalculateOffset(Vector2 delta) const;
  void SetContentAnchoredPosition(Vector2 p);
  void SetNormalized(float value, int axis);

  Ref<RectTransform> content_;
  Ref<RectTransform> viewport_;
  bool horizontal_ = true;
  bool vertical_ = true;
  MovementType movementType_ = MovementType::Elastic;
  float elasticity_ = 0.1f;
  bool inertia_ = true;
  float decelerationRate_ = 0.135f;
  // A tenth of the reference canvas's height: what a desktop page moves for a notch.
  float scrollSensitivity_ = 192.0f;

  Vector2 velocity_;
  bool dragging_ = false;
  Vector2 pointerStartLocal_;
  Vector2 contentStartPosition_;
  Vector2 prevPosition_;
  bool hasPrev_ = false;
  Vector2 prevNormalized_;
  ScrollRectEvent onValueChanged_;
};

}  // namespace engine
