#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/event_manager.h"
#include "data/player_scene_events.h"

namespace qmtest {

// The orders the game offers to deliver, from every shipping dialog it asks for while this lives.
struct ShippingOffers {
  ShippingOffers()
      : listener(EventManager::Instance()->Listen<SceneEvents::OpenShippingDialog>(
            [this](const SceneEvents::OpenShippingDialog& e) {
              ++dialogs;
              for (const auto& o : e.orders) orderIds.push_back(o.orderId);
            })) {}
  ShippingOffers(const ShippingOffers&) = delete;
  ShippingOffers& operator=(const ShippingOffers&) = delete;

  int dialogs = 0;
  std::vector<std::string> orderIds;
  std::shared_ptr<EventListener> listener;
};

}  // namespace qmtest
