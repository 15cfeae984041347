#pragma once

#include <cstdint>

#include "engine/component.h"
#include "engine/render/redraw.h"
#include "engine/ui/raycast_filter.h"

namespace engine {

class GameObject;

// Alpha, interactivity and touch blocking for a whole subtree, combined with the groups above it
// unless `ignoreParentGroups` is set.
class CanvasGroup : public Component, public ICanvasRaycastFilter {
 public:
  std::unique_ptr<Component> Clone() const override { return CloneAs(*this); }
  static constexpr std::uint32_t kKind = ComponentKind::CanvasGroup;
  std::uint32_t kinds() const override { return kKind; }

  float alpha() const { return alpha_; }
  void SetAlpha(float a);
  bool interactable() const { return interactable_; }
  void SetInteractable(bool v) {
    if (v != interactable_) ++interactionVersion_;
    interactable_ = v;
  }
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void SetBlocksRaycasts(bool v) { blocksRaycasts_ = v; }
  bool ignoreParentGroups() const { return ignoreParentGroups_; }
  void SetIgnoreParentGroups(bool v) {
    if (v != ignoreParentGroups_) ++interactionVersion_;
    ignoreParentGroups_ = v;
  }

  bool IsRaycastLocationValid(Vector2 screenPoint) const override { return blocksRaycasts_; }
  void OnEnable() override {
    Redraw::Request();
    ++interactionVersion_;
  }
  void OnDisable() override {
    Redraw::Request();
    ++interactionVersion_;
  }

  // The product of the alphas of the active, enabled groups on the object and above it.
  static float InheritedAlpha(const GameObject* object);
  // False when any group on the object or above it is not interactable.
  static bool AllowsInteraction(const GameObject* object);
  // Moves whenever a group's interactivity may have changed (a setting, a group switched on or off).
  static std::uint64_t interactionVersion() { return interactionVersion_; }

 private:
  float alpha_ = 1.0f;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
  static inline std::uint64_t interactionVersion_ = 1;
};

}  // namespace engine
