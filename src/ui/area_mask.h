#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "core/mono_behaviour_base.h"
#include "core/ui_order_attachable.h"
#include "engine/object.h"

namespace engine {
class Canvas;
class Transform;
}  // namespace engine

// The node lifted objects are moved under: it sorts as its target canvas does.
class HighLightNode : public MonoBehaviourBase, public IUIOrderAttachable {
 public:
  engine::Ref<engine::Canvas> targetCanvas;
  int SortingOrder() const override;
};
// Its twin under the other spelling; identical.
class HightLightNode final : public HighLightNode {};

// A dark backdrop that lifts chosen objects above itself by moving them under the highlight node
// (keeping their world positions), and puts them back under their old parents.
class AreaMask final : public MonoBehaviourBase {
 public:
  engine::Ref<engine::Transform> highLightNode;

  void Show();
  // Restores every lifted object, then switches the backdrop off.
  void Hide();
  void BringGameObjectToFront(engine::GameObject* go);
  void RestoreGameObjectToBack(engine::GameObject* go, bool remove);
  void RestoreAllGameObjectsToBack();
  bool IsLifted(const engine::GameObject* go) const;

 private:
  // Object id -> (object, its parent before it was lifted).
  std::map<std::uint64_t, std::pair<engine::Ref<engine::GameObject>, engine::Ref<engine::Transform>>> oldParents;
};

// The view of a tutorial: its mask and highlight root; no behaviour.
class GuideView final : public MonoBehaviourBase {
 public:
  engine::Ref<engine::GameObject> maskGo;
  engine::Ref<engine::Transform> highlightRoot;
};
