/*
 * Tracks whether a widget is pressed and allowed, and shows that as a tint or a scale. Pointer
 * events, setters and the enable hooks store their change and call DoStateTransition, which works
 * the state out afresh and draws it in the way transition_ names. The canvas groups above send no
 * event here, so Update watches two version counters and asks the groups again when either has
 * moved.
 */
#include "engine/ui/selectable.h"

#include "engine/game_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace engine {

void Selectable::SetInteractable(bool v) {
  if (v == interactable_) return;
  interactable_ = v;
  // The press is forgotten, so switching the widget on again under a held pointer shows Normal,
  // not Pressed.
  if (!v) pressed_ = false;
  DoStateTransition(false);
}

bool Selectable::IsInteractable() const {
  return interactable_ && isActiveAndEnabled() && CanvasGroup::AllowsInteraction(gameObject());
}

void Selectable::SetTransition(Transition t) {
  // Leaving Scale in the middle of a press must give the scale back here, because
  // DoStateTransition restores it only while transition_ is Scale.
  if (scaledDown_ && t != Transition::Scale) {
    scaledDown_ = false;
    transform()->SetLocalScale(normalScale_);
  }
  transition_ = t;
  DoStateTransition(true);
}

void Selectable::SetColors(const ColorBlock& c) {
  colors_ = c;
  DoStateTransition(true);
}

void Selectable::SetTargetGraphic(Graphic* g) {
  targetGraphic_ = g;
  DoStateTransition(true);
}

Selectable::State Selectable::currentState() const {
  if (!IsInteractable()) return State::Disabled;
  return pressed_ ? State::Pressed : State::Normal;
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  DoStateTransition(false);
}

// Does not ask IsInteractable, so a press also ends on a widget that was forbidden after it began.
void Selectable::OnPointerUp(PointerEventData&) {
  pressed_ = false;
  DoStateTransition(false);
}

void Selectable::RemapReferences(const CloneMap& map) { map.Remap(targetGraphic_); }

void Selectable::Awake() {
  if (!targetGraphic_.Get()) targetGraphic_ = GetComponent<Graphic>();
}

void Selectable::OnEnable() {
  // Taking the answer and both versions now keeps the next Update from treating the present state
  // as a change.
  groupsAllowed_ = CanvasGroup::AllowsInteraction(gameObject());
  seenGroups_ = CanvasGroup::interactionVersion();
  seenTree_ = GameObject::hierarchyVersion();
  DoStateTransition(true);
}

void Selectable::OnDisable() {
  pressed_ = false;
  DoStateTransition(true);
}

void Selectable::Update() {
  // The walk up the groups is redone only when a group or the hierarchy changed since the last one.
  const std::uint64_t groups = CanvasGroup::interactionVersion(), tree = GameObject::hierarchyVersion();
  if (groups == seenGroups_ && tree == seenTree_) return;
  seenGroups_ = groups;
  seenTree_ = tree;
  bool allowed = CanvasGroup::AllowsInteraction(gameObject());
  if (allowed != groupsAllowed_) {
    groupsAllowed_ = allowed;
    if (!allowed) pressed_ = false;
    DoStateTransition(false);
  }
}

void Selectable::DoStateTransition(bool instant) {
  // A widget not yet on a game object can be set up; the setters then only store their values.
  if (!gameObject()) return;
  // An inactive or disabled widget is drawn Normal although currentState calls it Disabled, so the
  // disabled tint is kept for widgets that are present but not allowed.
  State state = isActiveAndEnabled() ? currentState() : State::Normal;
  shown_ = state;
  switch (transition_) {
    case Transition::None: break;
    case Transition::ColorTint: {
      Graphic* g = targetGraphic_.Get();
      if (!g) break;
      Color c = state == State::Pressed    ? colors_.pressedColor
                : state == State::Disabled ? colors_.disabledColor
                                           : colors_.normalColor;
      // Alpha is multiplied as well: a multiplier of 0.5 takes the default disabled alpha from
      // 0.502 to 0.251.
      c = Color(c.r * colors_.colorMultiplier, c.g * colors_.colorMultiplier, c.b * colors_.colorMultiplier,
                c.a * colors_.colorMultiplier);
      g->CrossFadeColor(c, instant ? 0.0f : colors_.fadeDuration);
      break;
    }
    case Transition::Scale: {
      // Only a press moves the scale: it is taken as the press begins and given back as it ends, so a
      // scale set meanwhile by anything else (a pop-in from 0) is left alone.
      Transform* t = transform();
      bool pressed = state == State::Pressed;
      // scaledDown_ lets each press shrink the transform once. Without it, a second transition
      // during a press would take 0.9 for the normal scale, shrink to 0.81 and later restore 0.9.
      if (pressed && !scaledDown_) {
        normalScale_ = t->localScale();
        scaledDown_ = true;
        t->SetLocalScale(normalScale_ * pressedScale_);
      } else if (!pressed && scaledDown_) {
        scaledDown_ = false;
        t->SetLocalScale(normalScale_);
      }
      break;
    }
  }
}

}  // namespace engine
