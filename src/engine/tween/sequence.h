#pragma once

#include "engine/tween/tween.h"

namespace engine {

// A weak handle to a sequence (see Tween for the handle's rules). Steps are placed before the
// sequence starts; a tween placed in a sequence is driven by it and no longer runs on its own.
// Join places at the time of the last step placed; Prepend pushes everything later by the new
// step's length.
class Sequence : public Tween {
 public:
  Sequence() = default;
  explicit Sequence(std::weak_ptr<TweenNode> node) : Tween(std::move(node)) {}

  Sequence& Append(const Tween& tween);
  Sequence& Join(const Tween& tween);
  Sequence& Insert(float atSeconds, const Tween& tween);
  Sequence& Prepend(const Tween& tween);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(TweenNode::Callback callback);
  Sequence& InsertCallback(float atSeconds, TweenNode::Callback callback);
  Sequence& PrependCallback(TweenNode::Callback callback);
};

}  // namespace engine
