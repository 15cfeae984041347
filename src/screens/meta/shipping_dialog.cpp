/*
 * Turns a list of paid orders into popups that grant them one at a time. A routed
 * OpenShippingDialog event reaches OnSceneRouted, which hands its orders to Init; Init filters
 * them, shows the first and keeps the rest in nextOrders. A press on either button runs
 * DoShippingCoin or DoShippingBundle, and both end in AfterDelivery, which schedules RequestNext
 * for the rest and closes the popup. RequestNext sends the same event again, so the list shrinks
 * by one order per popup. The static instance keeps popups from overlapping, and the delivered
 * flag keeps one popup from delivering twice.
 */
#include "screens/meta/shipping_dialog.h"

#include <algorithm>
#include <set>
#include <utility>

#include "core/ads_events.h"
#include "core/bi_events.h"
#include "core/event_manager.h"
#include "data/localization_manager.h"
#include "data/player_scene_events.h"
#include "data/tables/table_manager.h"
#include "engine/log.h"
#include "runtime/game_runtime.h"
#include "runtime/pay_manager.h"
#include "screens/meta/shop_delivery.h"
#include "ui/common_top_layer.h"

namespace {

constexpr const char* kTag = "Shipping";

std::string Plus(int n) { return "+" + std::to_string(n); }

void SetText(const engine::Ref<engine::Text>& t, std::string value) {
  if (engine::Text* text = t.Get()) text->SetText(std::move(value));
}

void SetShown(const engine::Ref<engine::GameObject>& go, bool shown) {
  if (engine::GameObject* g = go.Get()) g->SetActive(shown);
}

// Scans the table in order and returns the first row with this product id. Null means an unknown
// product, which Init uses to drop the order.
TableIapStore::EntryPtr RowOf(const std::string& prodId) {
  for (const auto& row : TableManager::Instance().GetIapStore().entries()) {
    if (row->ProdId() == prodId) return row;
  }
  return nullptr;
}

}  // namespace

void ShippingDialog::SetView(ViewBase* v) { view = dynamic_cast<ShippingView*>(v); }

void ShippingDialog::OnSceneRouted(const GameEvent& request) {
  const auto* open = dynamic_cast<const SceneEvents::OpenShippingDialog*>(&request);
  if (!open) return;
  if (ShippingDialog* other = Instance(); other && other != this) {
    // One popup at a time: these orders stay on the server for the next check.
    engine::Log::Info(kTag,
                      "a delivery popup is already open; " + std::to_string(open->orders.size()) + " orders wait");
    // Closing before Init leaves instance pointing at the popup that was there first.
    CloseDialog();
    return;
  }
  Init(open->orders);
}

void ShippingDialog::Init(std::vector<Order> orders) {
  // The coins it delivers fly to the coin display, which shows but takes no press meanwhile.
  TopBarHold::Push(this, TopFlags::SHOP_SHOW | TopFlags::SHOP_DISABLE);
  // Set before the early exits below, so even a popup that closes at once holds the slot until
  // OnDialogDestroy.
  instance = this;
  const PayManager* pay = PayManager::InstanceIfExists();
  // Keep the first of each order id that is not delivered yet and whose product the shop knows.
  std::vector<Order> deliverable;
  std::set<std::string> seen;
  for (Order& o : orders) {
    // An id enters the set before the later checks, so a repeat is dropped even when its first
    // occurrence was skipped. Ids A, "", A, B leave A and B.
    if (o.orderId.empty() || !seen.insert(o.orderId).second) continue;
    if (pay && pay->WasDelivered(o.orderId)) {
      engine::Log::Info(kTag, "order " + o.orderId + " was delivered before; skipped");
      continue;
    }
    if (!RowOf(o.prodId)) {
      engine::Log::Warning(kTag, "order " + o.orderId + " is for an unknown product \"" + o.prodId + "\"; skipped");
      continue;
    }
    deliverable.push_back(std::move(o));
  }
  if (deliverable.empty()) {
    CloseDialog();
    return;
  }
  const Order order = deliverable.front();
  // With orders A, B and C, this popup takes A and nextOrders becomes B, C.
  nextOrders.assign(deliverable.begin() + 1, deliverable.end());
  // Not null here, because the loop above kept only orders whose product has a row.
  const TableIapStore::EntryPtr row = RowOf(order.prodId);

  ShippingView* v = View();
  if (!v) {
    engine::Log::Warning(kTag, "no view; the order waits for the next check");
    CloseDialog();
    return;
  }
  const bool isCoin = row->Type() == "coin";
  SetShown(v->CoinType, isCoin);
  SetShown(v->BundleType, !isCoin);
  // The listener answers through the callback, which writes to this local, so the answer has to
  // arrive before Init goes on. With no answer the player counts as still having ads, and the
  // no-ads mark is shown if the row grants it.
  bool hasAds = true;
  EventManager::GlobalSend(AdsEvents::HasAds::Create([&hasAds](bool, bool forever) { hasAds = !forever; }));
  const bool showNoAds = hasAds && row->NoAds() == 1;
  if (isCoin) {
    if (engine::Image* icon = v->coinIcon.Get()) {
      const int index = row->IconIndex();
      // An index outside the sprite list leaves the picture the template set.
      if (index >= 0 && index < static_cast<int>(v->coinSprites.size())) {
        icon->SetSprite(v->coinSprites[static_cast<std::size_t>(index)]);
        icon->SetNativeSize();
      }
    }
    LocalizationManager* text = LocalizationManager::Instance();
    SetText(v->title, text ? text->Translate("TID_UI_STORE_COINPACKAGE") : std::string("TID_UI_STORE_COINPACKAGE"));
    SetText(v->coinNum, Plus(row->CoinNum()));
    SetShown(v->coinRemoveAds, showNoAds);
  } else {
    SetText(v->title, row->Name());
    SetText(v->bundleCoinNum, Plus(row->CoinNum()));
    SetText(v->energyNum, Plus(row->EnergyNum()));
    SetText(v->hint1Num, Plus(row->Hint1Num()));
    SetText(v->hint2Num, Plus(row->Hint2Num()));
    SetText(v->hint3Num, Plus(row->Hint3Num()));
    SetShown(v->removeAds, showNoAds);
  }
  // Row and order are captured by value because the click comes after Init and its locals are
  // gone.
  auto deliver = [this, row, order, isCoin] {
    ShopDelivery::PlaySound("click");
    if (isCoin) DoShippingCoin(*row, order);
    else DoShippingBundle(*row, order);
  };
  // Closing also delivers: the player has paid, so neither button can dismiss the order ungranted
  // by choice.
  for (const auto& button : {v->collectButton, v->closeButton}) {
    if (engine::Button* b = button.Get()) b->onClick().AddListener(this, deliver);
  }
}

void ShippingDialog::DoAIStep(const std::string&) {
  ShippingView* v = View();
  engine::Button* collect = v ? v->collectButton.Get() : nullptr;
  // Goes through the button's own click, so auto-play takes the same path as a tap; the delivered
  // flag stops further steps from clicking again.
  if (collect && !delivered) collect->onClick().Invoke();
}

void ShippingDialog::DoShippingCoin(const TableIapStore::Entry& entry, const Order& order) {
  // Sets the flag and reads its old value in one step, so a second press, on this button or the
  // other, returns before anything is granted or scheduled.
  if (std::exchange(delivered, true)) return;
  ShippingView* v = View();
  const bool granted = ShopDelivery::Deliver(order, ShopGoods::FromEntry(entry),
                                             v ? ShopDelivery::LaunchPoint(v->coinFlyFrom) : engine::Vector3{}, true);
  AfterDelivery(entry, granted);
}

void ShippingDialog::DoShippingBundle(const TableIapStore::Entry& entry, const Order& order) {
  if (std::exchange(delivered, true)) return;
  ShippingView* v = View();
  const bool granted =
      ShopDelivery::Deliver(order, ShopGoods::FromEntry(entry),
                            v ? ShopDelivery::LaunchPoint(v->bundleCoinFlyFrom) : engine::Vector3{}, true);
  // An order that was already recorded grants nothing now, so no flights and no booster event may
  // suggest otherwise.
  if (granted) {
    ShopDelivery::FlyEnergy(v ? ShopDelivery::LaunchPoint(v->energyFlyFrom) : engine::Vector3{}, 10);
    // Index 2 is the last of the three flights; its landing hides the hint receiver. The empty
    // positions make the icons start from the origin.
    ShopDelivery::FlyHints({{ReusableGameObjectType::Hint1Fly, {}},
                            {ReusableGameObjectType::Hint2Fly, {}},
                            {ReusableGameObjectType::Hint3Fly, {}}},
                           2);
    EventManager::GlobalSend(BIEvents::GetItem::Create(BIEvents::GetItem::Reason::IAP, entry.Hint1Num(),
                                                       entry.Hint2Num(), entry.Hint3Num()));
  }
  AfterDelivery(entry, granted);
}

void ShippingDialog::AfterDelivery(const TableIapStore::Entry& entry, bool granted) {
  // Runs whether or not this order was granted, so one refused order does not hold up those behind
  // it.
  if (!nextOrders.empty()) {
    std::vector<Order> next = std::move(nextOrders);
    nextOrders.clear();
    if (PayManager* pay = PayManager::InstanceIfExists()) {
      // The callback holds the orders itself and calls a static method, so it needs nothing from
      // this dialog, which is closed below before the delay ends. It is mutable so that the
      // captured list can be moved out.
      pay->Delay(NEXT_ORDER_DELAY, [next = std::move(next)]() mutable { RequestNext(std::move(next)); });
    }
  }
  // Income is reported just for a grant made now; an order found already recorded would otherwise
  // be counted twice.
  if (granted) {
    EventManager::GlobalSend(BIEvents::LogCoinGet::Create(entry.CoinNum(), BIEvents::LogCoinGet::Reason::IAP));
    EventManager::GlobalSend(BIEvents::IAPBudan::Create(entry.Id(), entry.ProdId(), entry.PriceDollar()));
  }
  CloseDialog();
}

void ShippingDialog::RequestNext(std::vector<Order> orders) {
  if (Instance()) {
    // A popup still on screen (a long close clip, or another list's popup): these orders stay
    // undelivered on the order server and come back with the next reconciliation.
    engine::Log::Info(
        kTag, "a delivery popup is still open: " + std::to_string(orders.size()) + " order(s) wait for the next check");
    return;
  }
  EventManager::GlobalSend(SceneEvents::OpenShippingDialog::Create(std::move(orders)));
}

void ShippingDialog::OnDialogDestroy() {
  // A popup that was turned away in OnSceneRouted is destroyed too, and must not clear the slot of
  // the one still open.
  if (instance.Get() == this) instance = nullptr;
}
