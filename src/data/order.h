#pragma once

#include <string>

#include "core/jsd_utils.h"

// One purchase order as the game server keeps it; the player data stores the delivered ones by id.
struct Order {
  std::string orderId;
  // Store product id, matched against the shop table's ProdId.
  std::string prodId;
  // The pay platform's reference; carried along, never read.
  std::string platformOrder;
  float prodPrice = 0.0f;
  std::string prodCount;
  // 0 paid and not delivered, 1 delivered.
  int state = 0;

  template <class V>
  void VisitJSD(V& v) {
    JSD(v, orderId);
    JSD(v, prodId);
    JSD(v, platformOrder);
    JSD(v, prodPrice);
    JSD(v, prodCount);
    JSD(v, state);
  }

  Nivra::Json ToJSON() const { return Nivra::JSDUtils::SerializeToJSON(*this); }
  // False for a missing tree or one that is no object.
  bool FromJSON(const Nivra::Json* json) { return json && json->is_object() && Nivra::JSDUtils::Load(json, *this); }
};
