#pragma once

#include <optional>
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
  // The saved form, read as the player data is (leniently). False for a missing tree or one that is
  // no object.
  bool FromJSON(const Nivra::Json* json) { return json && json->is_object() && Nivra::JSDUtils::Load(json, *this); }

  // An order in a game-server reply, read strictly: a delivery rests on it, so an order whose
  // "orderId" (non-empty text), "prodId" (text) or "state" (a whole number) is missing or of another
  // kind is refused, not read as state 0; the fields carried along may be left out but are refused
  // when of another kind. *bad (when given) names the first field that does not read.
  static std::optional<Order> FromServerJSON(const Nivra::Json& json, std::string* bad = nullptr);
};
