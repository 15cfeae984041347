#include "engine/tween/tweens.h"

#include <algorithm>

#include "engine/tween/sequence_node.h"

namespace engine {

Tween Tweens::Start(std::shared_ptr<Tweener> node, float duration, TweenTarget target) {
  node->duration = std::max(0.0f, duration);
  node->target = std::move(target);
  Tween handle{std::weak_ptr<TweenNode>(node)};
  TweenManager::Add(std::move(node));
  return handle;
}

Sequence Tweens::CreateSequence(TweenTarget target) {
  auto node = std::make_shared<SequenceNode>();
  node->target = std::move(target);
  Sequence handle{std::weak_ptr<TweenNode>(node)};
  TweenManager::Add(std::move(node));
  return handle;
}

}  // namespace engine
