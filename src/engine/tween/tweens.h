#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/tween/sequence.h"
#include "engine/tween/tween.h"
#include "engine/tween/tween_manager.h"
#include "engine/tween/tweener.h"

namespace engine {

// Where tweens are made. Every tween starts playing at once (its first step is the next tween
// phase) with the project's default easing, and is owned by the TweenManager until it ends.
class Tweens {
 public:
  // Any value with a getter and a setter (float, Vector2, Vector3, or a type with an
  // Interpolation specialisation). The getter is read when the tween starts.
  template <class T>
  static Tween To(std::function<T()> getter, std::function<void(const T&)> setter, T end, float duration,
                  TweenTarget target = {}) {
    auto node = std::make_shared<ValueTweener<T>>(std::move(getter), std::move(setter), end);
    return Start(std::move(node), duration, std::move(target));
  }

  // An empty sequence, playing; fill it in the same frame.
  static Sequence CreateSequence(TweenTarget target = {});

  static int Kill(std::uint64_t targetId, bool complete = false) { return TweenManager::Kill(targetId, complete); }
  static int KillAll(bool complete = false) { return TweenManager::KillAll(complete); }

  // Registers a made node with its duration and target; the shortcuts are built on it.
  static Tween Start(std::shared_ptr<Tweener> node, float duration, TweenTarget target);
};

}  // namespace engine
