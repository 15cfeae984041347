#pragma once

#include <functional>
#include <string_view>

#include "core/mono_behaviour_base.h"

namespace engine {
class RectTransform;
}

// Base of screen components, managers and logic components. The engine's gameObject() and
// transform() are already direct reads, so there is nothing to cache for them.
class ComponentBase : public MonoBehaviourBase {
 public:
  // The object's rectangle transform, or nullptr for an object that has a plain transform.
  engine::RectTransform* rectTransfrom() const;

  // Plays the object's clip of that name (stopping every other clip) and returns its length; the
  // completion is not called then. Without such a clip the completion runs at once and 0 comes back.
  float PlayAnimation(std::string_view clipName, const std::function<void()>& completion = nullptr);
  // Stops the object's clip player, if it has one.
  void StopAllAnimation();
};
