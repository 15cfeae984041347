#include "engine/tween/tween_manager.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {

std::vector<std::shared_ptr<TweenNode>>& Roots() {
  // Never destroyed: a node's callbacks may hold scene objects that die after static teardown.
  static auto* roots = new std::vector<std::shared_ptr<TweenNode>>();
  return *roots;
}

bool Gone(const std::shared_ptr<TweenNode>& n) { return n->killed() || n->nested(); }

void KillRoot(const std::shared_ptr<TweenNode>& n, bool complete) {
  if (Gone(n)) return;
  if (!n->target.Alive()) {
    n->Kill(false);
    return;
  }
  if (complete) {
    n->CompleteNow(true);
    if (n->killed()) return;
  }
  n->Kill(true);
}

void Compact() {
  auto& roots = Roots();
  roots.erase(std::remove_if(roots.begin(), roots.end(), Gone), roots.end());
}

}  // namespace

void TweenManager::Add(std::shared_ptr<TweenNode> node) {
  if (!node) return;
  Roots().push_back(std::move(node));
}

void TweenManager::Step(float deltaTime, float unscaledDeltaTime) {
  auto& roots = Roots();
  const std::size_t count = roots.size();
  bool anyGone = false;
  for (std::size_t i = 0; i < count; ++i) {
    std::shared_ptr<TweenNode> node = roots[i];  // a copy: callbacks may grow the list
    if (Gone(node)) {
      anyGone = true;
      continue;
    }
    if (!node->target.Alive()) {
      node->Kill(false);
      anyGone = true;
      continue;
    }
    if (node->paused) continue;
    float dt = node->updateType == UpdateType::Unscaled ? unscaledDeltaTime : deltaTime;
    node->GoTo(node->Position() + static_cast<double>(dt) * node->timeScale, true);
    if (node->completed() && !node->killed()) node->Kill(true);
    if (node->killed()) anyGone = true;
  }
  if (anyGone) Compact();
}

int TweenManager::Kill(std::uint64_t targetId, bool complete) {
  if (targetId == 0) return 0;
  // Index walk over the list as it was: OnKill may start new tweens on the same target, which live.
  auto& roots = Roots();
  const std::size_t count = roots.size();
  int killed = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::shared_ptr<TweenNode> node = roots[i];
    if (Gone(node) || node->target.id != targetId) continue;
    KillRoot(node, complete);
    ++killed;
  }
  return killed;
}

int TweenManager::KillAll(bool complete) {
  auto& roots = Roots();
  const std::size_t count = roots.size();
  int killed = 0;
  for (std::size_t i = 0; i < count; ++i) {
    std::shared_ptr<TweenNode> node = roots[i];
    if (Gone(node)) continue;
    KillRoot(node, complete);
    ++killed;
  }
  return killed;
}

int TweenManager::ActiveCount() {
  int n = 0;
  for (const auto& node : Roots()) {
    if (!Gone(node) && node->target.Alive()) ++n;
  }
  return n;
}

void TweenManager::Clear() {
  // Move out first: destroying a node destroys its callbacks, whose captures may add tweens.
  auto dropped = std::move(Roots());
  Roots().clear();
  dropped.clear();
}

}  // namespace engine
