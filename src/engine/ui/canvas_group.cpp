/*
 * Combines the enabled, living CanvasGroups from an object up through its parents: alphas
 * multiply, while a single non-interactable group is enough to refuse interaction. Nothing is
 * cached, so each call walks the parents again.
 */
#include "engine/ui/canvas_group.h"

#include <algorithm>

#include "engine/game_object.h"

namespace engine {

void CanvasGroup::SetAlpha(float a) { Redraw::Assign(alpha_, std::clamp(a, 0.0f, 1.0f)); }

float CanvasGroup::InheritedAlpha(const GameObject* object) {
  float alpha = 1.0f;
  for (const GameObject* o = object; o; o = o->parent()) {
    if (!o->MayHave(ComponentKind::CanvasGroup)) continue;
    bool stop = false;
    for (const auto& c : o->components()) {
      auto* g = dynamic_cast<CanvasGroup*>(c.get());
      if (!g || !g->enabled() || !g->IsAlive()) continue;
      // Two nested groups at 0.5 give 0.25.
      alpha *= g->alpha_;
      stop = stop || g->ignoreParentGroups_;
    }
    // Tested after the whole component loop, so the other groups on this object still count and
    // just the parents are left out.
    if (stop) break;
  }
  return alpha;
}

bool CanvasGroup::AllowsInteraction(const GameObject* object) {
  for (const GameObject* o = object; o; o = o->parent()) {
    if (!o->MayHave(ComponentKind::CanvasGroup)) continue;
    bool stop = false;
    for (const auto& c : o->components()) {
      auto* g = dynamic_cast<CanvasGroup*>(c.get());
      if (!g || !g->enabled() || !g->IsAlive()) continue;
      if (!g->interactable_) return false;
      stop = stop || g->ignoreParentGroups_;
    }
    if (stop) break;
  }
  return true;
}

}  // namespace engine
