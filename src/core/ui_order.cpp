/*
 * Adds the containing object's order to an object's own remembered order, for a single object or
 * from the top of a subtree downwards.
 */
#include "core/ui_order.h"

#include "core/ui_order_attachable.h"
#include "engine/game_object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"

void UIOrder::Refresh() {
  auto* canvas = GetComponent<engine::Canvas>();
  auto* renderer = canvas ? nullptr : GetComponent<engine::SpriteRenderer>();
  if (!canvas && !renderer) return;
  auto* container = gameObject()->GetComponentInParent<IUIOrderAttachable>(true);
  int base = container ? container->SortingOrder() : 0;
  // Captured only once, because the setters below overwrite it: an own order of 5 under base 200
  // becomes 205, and a second refresh gives 205 again instead of 405.
  if (!originOrder) originOrder = canvas ? canvas->sortingOrder() : renderer->sortingOrder();
  if (canvas) {
    canvas->SetSortingOrder(base + *originOrder);
  } else {
    renderer->SetSortingOrder(base + *originOrder);
  }
}

void UIOrder::RefreshUIOrder(engine::Transform* t) {
  if (!t || !t->gameObject()->activeInHierarchy()) return;
  if (auto* order = t->gameObject()->GetComponent<UIOrder>()) order->Refresh();
  for (int i = 0; i < t->childCount(); ++i) RefreshUIOrder(t->GetChild(i));
}
