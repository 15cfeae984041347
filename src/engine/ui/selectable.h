#pragma once

#include "engine/clone_map.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/event_interfaces.h"

namespace engine {

class Graphic;

// Base of the widgets a player presses. It shows its state (normal, pressed, disabled) through a
// transition on its target graphic: a colour tint of the graphic's renderer or a scale of its own
// transform. Not interactable when switched off or when a canvas group above says so.
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  enum class Transition { None, ColorTint, Scale };
  enum class State { Normal, Pressed, Disabled };
  struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor{0.961f, 0.961f, 0.961f, 1};
    Color pressedColor{0.784f, 0.784f, 0.784f, 1};
    Color selectedColor{0.961f, 0.961f, 0.961f, 1};
    Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;
  };

  Selectable() = default;
  // The settings; a press in progress stays with the original.
  Selectable(const Selectable& other)
      : Component(other),
        interactable_(other.interactable_),
        transition_(other.transition_),
        colors_(other.colors_),
        targetGraphic_(other.targetGraphic_),
        pressedScale_(other.pressedScale_) {}
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  void RemapReferences(const CloneMap& map) override;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool v);
  // Switched on, enabled, active and allowed by the canvas groups above.
  bool IsInteractable() const;
  Transition transition() const { return transition_; }
  void SetTransition(Transition t);
  const ColorBlock& colors() const { return colors_; }
  void SetColors(const ColorBlock& c);
  Graphic* targetGraphic() const { return targetGraphic_.Get(); }
  void SetTargetGraphic(Graphic* g);
  // The scale transition's pressed scale (of the normal scale).
  float pressedScale() const { return pressedScale_; }
  void SetPressedScale(float s) { pressedScale_ = s; }
  bool IsPressed() const { return pressed_ && IsInteractable(); }
  State currentState() const;

  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 protected:
  void DoStateTransition(bool instant);

 private:
  bool interactable_ = true;
  Transition transition_ = Transition::ColorTint;
  ColorBlock colors_;
  Ref<Graphic> targetGraphic_;
  float pressedScale_ = 0.9f;
  bool pressed_ = false;
  bool scaledDown_ = false;  // the scale transition shows the press
  Vector3 normalScale_;      // the scale when the press began
  State shown_ = State::Normal;
  bool groupsAllowed_ = true;
  std::uint64_t seenGroups_ = 0, seenTree_ = 0;  // the versions the last group walk saw
};

}  // namespace engine
