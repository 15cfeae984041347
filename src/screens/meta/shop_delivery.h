#pragma once

#include <functional>
#include <string>
#include <vector>

#include "data/order.h"
#include "data/tables/table_iap_store.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "runtime/reusable_game_object_type.h"

// What one store product gives the player, as its shop row says.
struct ShopGoods {
  int id = 0;
  std::string prodId;
  float price = 0.0f;
  int coinNum = 0;
  int energyNum = 0;
  int hint1Num = 0;
  int hint2Num = 0;
  int hint3Num = 0;
  bool removeAds = false;

  static ShopGoods FromEntry(const TableIapStore::Entry& row);
};

// The delivery of a paid order, shared by the shop and the missed-purchase popup. The goods are the
// player's the moment the order is delivered: coins, energy, hint boosters and the ad removal are
// granted and saved together with the order's record before the server is told, so the flights
// that follow only show them and may end unrun (a closed dialog, a missing layer) without loss.
namespace ShopDelivery {

// The price as the pay call and the rows carry it: the shortest decimal that reads back as the same
// float, with a point whatever the device's culture (2.99 -> "2.99", 2 -> "2").
std::string InvariantPrice(float price);
// "$ " followed by InvariantPrice.
std::string PriceLabel(float price);

// Where a flight leaves from: the world position of `from` while it exists, else the origin.
engine::Vector3 LaunchPoint(const engine::Ref<engine::Transform>& from);

// Grants the goods and records the order once (PayManager::DeliverOrder); the coins fly from
// `coinFrom` (10 icons). True when granted now; false for an order already recorded (marked again,
// nothing granted) or when there is no runtime.
bool Deliver(const Order& order, const ShopGoods& goods, engine::Vector3 coinFrom, bool explodeCoins);

// Flies `icons` energy icons from `from` to the energy display (the origin without one), 0.1 s
// apart, shrinking from `startScale` to a quarter; each landing plays its sound and redraws the
// energy display. `onLastLanded` runs when the last icon lands, or at once when no layer flies them.
void FlyEnergy(engine::Vector3 from, int icons, float startScale = 0.25f, std::function<void()> onLastLanded = {});

struct HintFlight {
  ReusableGameObjectType type = ReusableGameObjectType::Hint1Fly;
  engine::Vector3 from;
};
// Shows the prompt layer's hint receiver and flies one icon per flight; the landing of flight
// `endIndex` hides the receiver and plays the collect sound. Nothing at all for no flights.
void FlyHints(const std::vector<HintFlight>& flights, std::size_t endIndex);

// Plays a sound effect at volume 1 through the audio manager, when there is one.
void PlaySound(const std::string& sound);

}  // namespace ShopDelivery
