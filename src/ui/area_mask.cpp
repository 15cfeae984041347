#include "ui/area_mask.h"

#include <vector>

#include "core/ui_order.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"

int HighLightNode::SortingOrder() const {
  engine::Canvas* canvas = targetCanvas.Get();
  return canvas ? canvas->sortingOrder() : 0;
}

void AreaMask::Show() { gameObject()->SetActive(true); }

void AreaMask::Hide() {
  RestoreAllGameObjectsToBack();
  gameObject()->SetActive(false);
}

bool AreaMask::IsLifted(const engine::GameObject* go) const { return go && oldParents.count(go->instanceId()) != 0; }

void AreaMask::BringGameObjectToFront(engine::GameObject* go) {
  engine::Transform* node = highLightNode.Get();
  if (!go || !node) return;
  // Lifted again where it lies: its parent is the highlight node now, and the restore must still
  // find the parent it had before the first lift.
  if (go->transform()->parent() != node) {
    oldParents[go->instanceId()] = {engine::Ref<engine::GameObject>(go),
                                    engine::Ref<engine::Transform>(go->transform()->parent())};
  }
  go->transform()->SetParent(node, true);
  engine::Ref<engine::GameObject> ref(go);
  Delay(0.0, [ref] {
    if (engine::GameObject* lifted = ref.Get()) UIOrder::RefreshUIOrder(lifted->transform());
  });
}

void AreaMask::RestoreGameObjectToBack(engine::GameObject* go, bool remove) {
  if (!go) return;
  auto it = oldParents.find(go->instanceId());
  if (it == oldParents.end()) return;
  // An old parent that is gone keeps the object where it is rather than at the scene's root.
  if (engine::Transform* parent = it->second.second.Get()) {
    go->transform()->SetParent(parent, true);
    UIOrder::RefreshUIOrder(go->transform());
  }
  if (remove) oldParents.erase(it);
}

void AreaMask::RestoreAllGameObjectsToBack() {
  std::vector<engine::GameObject*> lifted;
  for (auto& [id, entry] : oldParents) {
    if (engine::GameObject* go = entry.first.Get()) lifted.push_back(go);
  }
  for (engine::GameObject* go : lifted) RestoreGameObjectToBack(go, false);
  oldParents.clear();
}
