#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/dialog_view_base.h"
#include "core/game_view_dialog_base.h"
#include "core/iap_events.h"
#include "engine/game_object.h"
#include "engine/object.h"
#include "engine/task.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "screens/meta/shop_delivery.h"

// ---- the row views, wired by the row templates ----

class ShopCoinsItemView : public engine::Component {
 public:
  engine::Ref<engine::Text> CoinNum;
  engine::Ref<engine::Button> PayButton;
  engine::Ref<engine::Text> PayButtonText;
  engine::Ref<engine::Transform> coinFlyFrom;
  engine::Ref<engine::GameObject> moreGo;
  engine::Ref<engine::Text> moreText;
  engine::Ref<engine::GameObject> removeAds;
  engine::Ref<engine::GameObject> effectGo;
  engine::Ref<engine::GameObject> bestGo;
  engine::Ref<engine::GameObject> hotGo;
  engine::Ref<engine::Image> coinImage;
};

class ShopBundleItemView : public engine::Component {
 public:
  engine::Ref<engine::Text> bundleName;
  engine::Ref<engine::Text> coinCount;
  engine::Ref<engine::Text> encCount;
  engine::Ref<engine::Button> shopButton;
  // Each sits inside its own parent object, shown only for a count above 0.
  engine::Ref<engine::Text> hint1Count;
  engine::Ref<engine::Text> hint2Count;
  engine::Ref<engine::Text> hint3Count;
  engine::Ref<engine::GameObject> removeAds;
  engine::Ref<engine::Text> priceText;
  engine::Ref<engine::Transform> coinFlyFrom;
  engine::Ref<engine::Transform> encFlyFrom;
  // Where bought hint boosters start their flights.
  engine::Ref<engine::Image> hint1Bg;
  engine::Ref<engine::Image> hint2Bg;
  engine::Ref<engine::Image> hint3Bg;
  engine::Ref<engine::Text> extraText;
};

// The view holder of both shop forms. The row templates are made by path for each row.
class BaseShopView : public DialogViewBase {
 public:
  // Coin-pack pictures by the row's IconIndex.
  std::vector<std::shared_ptr<engine::Sprite>> coinSprites;
  std::string coinsItemTemplate;
  std::string bundleItemTemplate;
  engine::Ref<engine::Transform> itemRoot;
  engine::Ref<engine::RectTransform> coinItemRoot;
  // The scrolled content that holds the bundle rows and then the coin root; sized to fit them.
  engine::Ref<engine::RectTransform> content;
};

class MainShopView : public BaseShopView {};
class PopShopView : public BaseShopView {};

// The shop's list of store products and their purchase, shared by the Shop tab and the pop-up shop.
//
// A purchase: the waiting overlay, the pay call, then the order is polled every 0.5 s for up to
// 30 s until the server reports it paid, and delivered (ShopDelivery: goods granted and saved with
// the order's record, then the flights). The polls, the 30 s task and the hint flights are owned by
// the dialog and end unrun with it; the order then waits on the server for the missed-purchase
// popup. An order answer already asked for still delivers after the dialog has gone. The waiting
// overlay this dialog raised is always lowered once: on delivery, failure, time-out or when the
// dialog goes.
template <class TView>
class BaseShopDialog : public GameViewDialogBase<TView> {
 public:
  enum class PayType { googleiab = 0 };
  static constexpr const char* PAY_TYPE = "googleiab";
  static constexpr float CHECK_SHIPP_TIMEOUT = 30.0f;
  static constexpr float CHECK_SHIPP_INTERVAL = 0.5f;
  static constexpr float HINT_FLIGHT_DELAY = 1.0f;

  bool bought = false;
  bool checkShipp = false;
  engine::TaskHandle checkTimeOutCoroutine;
  std::vector<engine::Ref<engine::GameObject>> items;
  int coinItemCount = 0;

  virtual void Init();

  void InitCoinItem(int id, int iconIndex, const std::string& prodName, int coinNum, float price, int extreTag,
                    const std::string& prodId, bool removeAds, bool hasEffect, bool best, bool hot);
  void InitBundleItem(int bundleOrder, int id, const std::string& title, const std::string& prodName, int coinNum,
                      int encNum, int hint1Num, int hint2Num, int hint3Num, bool removeAds, float price,
                      const std::string& prodId, int extraTag);
  void OnRefreshRemoveAds();
  void PlayOpenAnim() {}
  void PlayCloseAnim();

  void OnCoinItemPay(int id, const std::string& prodName, int coinNum, float price, const std::string& prodId,
                     engine::Transform* coinFlyFrom, bool removeAds);
  void OnBundleItemPay(int id, const std::string& prodName, int coinNum, int encNum, int hint1Num, int hint2Num,
                       int hint3Num, bool removeAds, float price, const std::string& prodId,
                       engine::Transform* coinFlyFrom, engine::Transform* encFlyFrom, ShopBundleItemView* itemView);

  // True while this dialog holds one count of the waiting overlay.
  bool OwesWaiting() const { return owesWaiting; }

 protected:
  void OnDialogDestroy() override;
  // Sends a top-bar button's tap on when its tag is this dialog's name.
  void OnSettingButton(const std::string& tag);

 private:
  // One purchase in flight: what it gives and where its flights start.
  struct Purchase {
    ShopGoods goods;
    bool isBundle = false;
    engine::Ref<engine::Transform> coinFlyFrom;
    engine::Ref<engine::Transform> encFlyFrom;
    engine::Ref<ShopBundleItemView> itemView;
  };

  void StartPay(std::shared_ptr<const Purchase> purchase, const std::string& prodName);
  void OnPayResult(std::shared_ptr<const Purchase> purchase, bool success, const std::string& text,
                   BIEvents::IAPFinish::Reason reason);
  void CheckOrderShipped(const std::string& orderId, std::shared_ptr<const Purchase> purchase);
  engine::Task checkShippTimeout();
  void Fail(const ShopGoods& goods, BIEvents::IAPFinish::Reason reason);
  void ReleaseWaiting();
  // Runs whether or not the dialog still exists (`self` may read as absent).
  static void DoShipped(engine::Ref<BaseShopDialog> self, const Order& order, std::shared_ptr<const Purchase> purchase);
  // Ads are still shown (not removed for good); true when nobody answers.
  static bool HasAds();

  bool owesWaiting = false;
};
