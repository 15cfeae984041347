/*
 * Awake finds or adds the canvas and raycaster on the layer's own object and keeps the canvas for
 * the sorting methods; while no canvas is held, the order reads 0 and both setters do nothing.
 */
#include "core/float_layer_base.h"

#include "core/ui_order.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic_raycaster.h"

void FloatLayerBase::Awake() {
  // A canvas already on the object is reused, so the sorting it was set up with stays.
  auto* canvas = GetComponent<engine::Canvas>();
  if (!canvas) canvas = gameObject()->AddComponent<engine::Canvas>();
  _canvas = canvas;
  if (!GetComponent<engine::GraphicRaycaster>()) gameObject()->AddComponent<engine::GraphicRaycaster>();
}

int FloatLayerBase::SortingOrder() const {
  auto* canvas = Canvas();
  return canvas ? canvas->sortingOrder() : 0;
}

void FloatLayerBase::SetSortingOrder(int order) {
  auto* canvas = Canvas();
  // An equal order returns early, which spares the refresh below.
  if (!canvas || canvas->sortingOrder() == order) return;
  canvas->SetOverrideSorting(true);
  canvas->SetSortingOrder(order);
  UIOrder::RefreshUIOrder(transform());
}

void FloatLayerBase::SetSortingLayer(int layerId) {
  auto* canvas = Canvas();
  if (!canvas) return;
  canvas->SetOverrideSorting(true);
  canvas->SetSortingLayerID(layerId);
}
