#pragma once

#include <vector>

#include "engine/object.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Graphic;
class Toggle;

// Keeps at most one of its toggles on (none when switching off is allowed).
class ToggleGroup : public Component {
 public:
  ToggleGroup() = default;
  // A copied group starts empty; the copied toggles join it as they are wired.
  ToggleGroup(const ToggleGroup& other) : Component(other), allowSwitchOff_(other.allowSwitchOff_) {}
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  bool allowSwitchOff() const { return allowSwitchOff_; }
  void SetAllowSwitchOff(bool v) { allowSwitchOff_ = v; }
  void NotifyToggleOn(Toggle* toggle);
  void Register(Toggle* toggle);
  void Unregister(Toggle* toggle);
  bool AnyTogglesOn() const;

 private:
  std::vector<Ref<Toggle>> toggles_;
  bool allowSwitchOff_ = false;
};

// An on/off widget: a click flips it; its `graphic` (the check mark) shows while it is on.
class Toggle : public Selectable, public IPointerClickHandler {
 public:
  using ToggleEvent = UIEvent<bool>;

  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  // A copy joins its group: the copied group when the group lies inside the copy, else the same one
  // (and then comes in off, as that group has its toggle on already).
  void RemapReferences(const CloneMap& map) override;

  bool isOn() const { return isOn_; }
  void SetIsOn(bool value);
  void SetIsOnWithoutNotify(bool value);
  ToggleEvent& onValueChanged() { return onValueChanged_; }
  Graphic* graphic() const { return graphic_.Get(); }
  void SetGraphic(Graphic* g);
  ToggleGroup* group() const { return group_.Get(); }
  void SetGroup(ToggleGroup* g);

  void OnPointerClick(PointerEventData& eventData) override;
  void OnDestroy() override;

 private:
  friend class ToggleGroup;
  void Set(bool value, bool notify, bool byGroup = false);
  void ShowGraphic();
  bool isOn_ = false;
  ToggleEvent onValueChanged_;
  Ref<Graphic> graphic_;
  Ref<ToggleGroup> group_;
};

}  // namespace engine
