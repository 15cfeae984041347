/*
 * Builds an order from a game-server reply, checking one field after another and stopping at the
 * first that does not read. The result is filled in a local object, so a refused reply never hands
 * the caller a partly filled order.
 */
#include "data/order.h"

#include <cmath>
#include <limits>

#include "core/json_text.h"

std::optional<Order> Order::FromServerJSON(const Nivra::Json& json, std::string* bad) {
  auto refuse = [bad](const char* field) -> std::optional<Order> {
    if (bad) *bad = field;
    return std::nullopt;
  };
  if (!json.is_object()) return refuse("order");
  auto field = [&json](const char* key) -> const Nivra::Json* {
    auto it = json.find(key);
    return it == json.end() ? nullptr : &*it;
  };
  // A text member into `out`: false when it is of another kind, or missing where required.
  auto text = [&](const char* key, bool required, std::string& out) {
    const Nivra::Json* node = field(key);
    if (!node) return !required;
    // An explicit JSON null counts as present and is refused, even for an optional member.
    if (!node->is_string()) return false;
    out = node->get<std::string>();
    return true;
  };
  Order order;
  if (!text("orderId", true, order.orderId) || order.orderId.empty()) return refuse("orderId");
  if (!text("prodId", true, order.prodId)) return refuse("prodId");
  // The limits are those of int, so the cast below cannot lose anything.
  const auto state = JsonText::WholeNumber(field("state"), std::numeric_limits<int>::min(),
                                           std::numeric_limits<int>::max());
  if (!state) return refuse("state");
  order.state = static_cast<int>(*state);
  if (!text("platformOrder", false, order.platformOrder)) return refuse("platformOrder");
  if (!text("prodCount", false, order.prodCount)) return refuse("prodCount");
  if (const Nivra::Json* price = field("prodPrice")) {
    // NaN stands in for a non-number, so the isfinite test refuses both. The second test refuses
    // values such as 1e39, which a float cannot hold.
    const double value = price->is_number() ? price->get<double>() : std::nan("");
    if (!std::isfinite(value) || std::fabs(value) > std::numeric_limits<float>::max()) return refuse("prodPrice");
    order.prodPrice = static_cast<float>(value);
  }
  return order;
}
