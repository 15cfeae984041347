#pragma once

#include "core/component_base.h"
#include "core/ui_order_attachable.h"
#include "engine/object.h"

namespace engine {
class Canvas;
}

// The base of the floating layers that sit at fixed orders above or between the dialogs (top bar,
// prompt layer, tutorial overlay, ...). Derived layers call FloatLayerBase::Awake first.
class FloatLayerBase : public ComponentBase, public IUIOrderAttachable {
 public:
  engine::Canvas* Canvas() const { return _canvas.Get(); }
  int SortingOrder() const override;
  // Switches the canvas to its own sorting; a changed order refreshes the nested UIOrders.
  void SetSortingOrder(int order);
  // Moves the canvas to another sorting layer (its own sorting switched on).
  void SetSortingLayer(int layerId);

 protected:
  void Awake() override;

 private:
  engine::Ref<engine::Canvas> _canvas;
};
