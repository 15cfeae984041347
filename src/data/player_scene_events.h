#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/game_event_base.h"
#include "data/account.h"
#include "data/order.h"

// The screen requests that carry player-data types; the rest of SceneEvents is in core/scene_events.h.

namespace SceneEvents {

class OpenConnectSocailDialog : public GameEventBase<OpenConnectSocailDialog> {
 public:
  Account::LoginType type{};
  std::function<void()> onConnect;

  static std::unique_ptr<OpenConnectSocailDialog> Create(Account::LoginType type, std::function<void()> onConnect) {
    auto e = GameEventBase::Create();
    e->type = type;
    e->onConnect = std::move(onConnect);
    return e;
  }
};

// `orders`: the purchases waiting to be delivered.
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
