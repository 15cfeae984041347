/*
 * Keeps an on/off state and, through a group, switches the other members off when one comes on.
 * Clicks and the value setters go through Set, which stores the state, lets the group switch the
 * others off, updates the graphic and then calls the listeners.
 */
#include "engine/ui/toggle.h"

#include <algorithm>

#include "engine/game_object.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/graphic.h"

namespace engine {

void ToggleGroup::Register(Toggle* t) {
  for (auto& r : toggles_) {
    if (r.Get() == t) return;
  }
  toggles_.emplace_back(t);
}

void ToggleGroup::Unregister(Toggle* t) {
  std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r.Get() || r.Get() == t; });
}

void ToggleGroup::NotifyToggleOn(Toggle* on) {
  // Set calls listeners, which may join or leave the group, so the loop walks a copy.
  std::vector<Ref<Toggle>> copy = toggles_;
  for (auto& r : copy) {
    // Passing byGroup gets past the rule in Set that keeps a group from emptying. These toggles
    // notify their listeners even if the one coming on was set silently.
    if (Toggle* t = r.Get(); t && t != on && t->isOn()) t->Set(false, true, true);
  }
}

bool ToggleGroup::AnyTogglesOn() const {
  return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& r) { return r.Get() && r->isOn(); });
}

void Toggle::RemapReferences(const CloneMap& map) {
  Selectable::RemapReferences(map);
  // Asked before Remap, which may point group_ at the copy.
  const bool groupCopied = map.Contains(group_.Get());
  map.Remap(graphic_, group_, onValueChanged_);
  if (ToggleGroup* g = group_.Get()) {
    g->Register(this);
    // A group has one toggle on at most: a copy joining the original's group comes in off.
    if (isOn_ && !groupCopied) {
      isOn_ = false;
      ShowGraphic();
    }
  }
}

void Toggle::SetIsOn(bool value) { Set(value, true); }
void Toggle::SetIsOnWithoutNotify(bool value) { Set(value, false); }

void Toggle::SetGraphic(Graphic* g) {
  graphic_ = g;
  ShowGraphic();
}

void Toggle::SetGroup(ToggleGroup* g) {
  if (ToggleGroup* old = group_.Get()) old->Unregister(this);
  group_ = g;
  if (g) {
    g->Register(this);
    if (isOn_) g->NotifyToggleOn(this);
  }
}

void Toggle::Set(bool value, bool notify, bool byGroup) {
  if (value == isOn_) return;
  // In a group that may not be empty, only another toggle coming on switches this one off.
  if (!value && !byGroup && group_.Get() && !group_->allowSwitchOff()) return;
  // Stored before the group and the listeners are told, so their code already sees the new value.
  isOn_ = value;
  if (isOn_ && group_.Get()) group_->NotifyToggleOn(this);
  ShowGraphic();
  if (notify) onValueChanged_.Invoke(isOn_);
}

void Toggle::ShowGraphic() {
  Graphic* g = graphic_.Get();
  if (!g) return;
  if (CanvasRenderer* cr = g->canvasRenderer()) cr->SetAlpha(isOn_ ? 1.0f : 0.0f);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (!IsInteractable()) return;
  SetIsOn(!isOn_);
}

void Toggle::OnDestroy() {
  if (ToggleGroup* g = group_.Get()) g->Unregister(this);
}

}  // namespace engine
