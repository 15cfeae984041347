#pragma once

#include <memory>
#include <vector>

#include "core/dialog_view_base.h"
#include "core/game_dialog_base.h"
#include "data/order.h"
#include "data/tables/table_iap_store.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

class ShippingView : public DialogViewBase {
 public:
  engine::Ref<engine::Text> title;
  engine::Ref<engine::Button> closeButton;
  engine::Ref<engine::Button> collectButton;
  engine::Ref<engine::GameObject> CoinType;
  engine::Ref<engine::GameObject> BundleType;
  engine::Ref<engine::Text> coinNum;
  engine::Ref<engine::GameObject> removeAds;
  engine::Ref<engine::Text> bundleCoinNum;
  engine::Ref<engine::Text> energyNum;
  engine::Ref<engine::Text> hint1Num;
  engine::Ref<engine::Text> hint2Num;
  engine::Ref<engine::Text> hint3Num;
  engine::Ref<engine::Transform> coinFlyFrom;
  engine::Ref<engine::Transform> bundleCoinFlyFrom;
  engine::Ref<engine::Transform> energyFlyFrom;
  engine::Ref<engine::GameObject> coinRemoveAds;
  engine::Ref<engine::Image> coinIcon;
  std::vector<std::shared_ptr<engine::Sprite>> coinSprites;
};

// The delivery popup of paid orders the shop did not deliver: one order per popup, delivered by
// either button; the rest follow one by one, each asked for 1 s after the previous delivery by the
// purchase service (which outlives the popup). Orders the player's record already holds, repeated
// orders and orders of products the shop table does not know are skipped (logged) at Init; an
// order recorded meanwhile (a late shop delivery) is only marked again at delivery.
class ShippingDialog : public GameDialogBase, public IViewController {
 public:
  static constexpr const char* TEMPLATE_NAME = "Shipping_Dialog";
  static constexpr double NEXT_ORDER_DELAY = 1.0;

  // The delivery popup now open, or none.
  static ShippingDialog* Instance() { return instance.Get(); }

  std::vector<Order> nextOrders;

  void Init(std::vector<Order> orders);
  void DoShippingCoin(const TableIapStore::Entry& entry, const Order& order);
  void DoShippingBundle(const TableIapStore::Entry& entry, const Order& order);
  void SetView(ViewBase* view) override;
  ShippingView* View() const { return view.Get(); }

  void OnSceneRouted(const GameEvent& request) override;
  // Auto-play collects the order, as the player's tap on the collect button would.
  void DoAIStep(const std::string& command) override;

 protected:
  void OnDialogDestroy() override;

 private:
  // Asks for the next popup; while a popup is still open the orders wait for the next check.
  static void RequestNext(std::vector<Order> orders);
  void AfterDelivery(const TableIapStore::Entry& entry, bool granted);

  static inline engine::Ref<ShippingDialog> instance;
  engine::Ref<ShippingView> view;
  bool delivered = false;
};
