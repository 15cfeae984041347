#pragma once

#include <memory>
#include <vector>

#include "core/game_event_base.h"
#include "data/order.h"

namespace SceneEvents {

// `orders`: paid orders the server holds as not delivered, for the delivery dialog.
class OpenShippingDialog : public GameEventBase<OpenShippingDialog> {
 public:
  std::vector<Order> orders;

  static std::unique_ptr<OpenShippingDialog> Create(std::vector<Order> orders) {
    auto e = GameEventBase::Create();
    e->orders = std::move(orders);
    return e;
  }
};

}  // namespace SceneEvents
