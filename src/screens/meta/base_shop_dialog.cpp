/*
 * Builds the shop's rows from the store table and carries a purchase from the tap on a row to its
 * delivery. Init sorts the table and makes one row per bundle or coin pack; each row's button
 * holds a copy of its product's values and leads to StartPay. A successful result starts the order
 * polling, which ends in DoShipped or Fail. Two flags tie the steps together: checkShipp lets the
 * polling go on, and owesWaiting records that the waiting overlay is up on this dialog's account.
 */
#include "screens/meta/base_shop_dialog.h"

#include <algorithm>
#include <utility>

#include "core/ads_events.h"
#include "core/bi_events.h"
#include "core/event_manager.h"
#include "core/game_event_component.h"
#include "core/iap_events.h"
#include "core/scene_events.h"
#include "core/ui_events.h"
#include "data/localization_manager.h"
#include "data/project_config.h"
#include "data/tables/table_manager.h"
#include "engine/log.h"
#include "engine/resources.h"
#include "engine/tween/tweens.h"
#include "engine/ui/layout_group.h"
#include "runtime/game_runtime.h"
#include "runtime/pay_manager.h"
#include "ui/main_waiting_dialog.h"

namespace {

constexpr const char* kTag = "Shop";
// Coin rows are placed by hand from the top of their root: row k starts at 100 + 140k and is 114
// high, which leaves a gap of 26. The third row (k = 2) starts at 380 and ends at 494.
constexpr float kCoinRowPitch = 140.0f;
constexpr float kCoinRowTop = 100.0f;
constexpr float kCoinRowHeight = 114.0f;
constexpr float kCoinRootPerRow = 120.0f;
constexpr float kCoinRootBase = 260.0f;
constexpr float kCloseScaleTime = 0.3f;
constexpr float kCloseStagger = 0.05f;

// Without a localization manager the key itself is shown.
std::string Translate(const std::string& key) {
  LocalizationManager* text = LocalizationManager::Instance();
  return text ? text->Translate(key) : key;
}

// A ref that is not wired, or whose object is gone, is skipped, so callers need no checks of their
// own.
void SetShown(const engine::Ref<engine::GameObject>& go, bool shown) {
  if (engine::GameObject* g = go.Get()) g->SetActive(shown);
}

void SetText(const engine::Ref<engine::Text>& t, std::string value) {
  if (engine::Text* text = t.Get()) text->SetText(std::move(value));
}

std::string Plus(int n) { return "+" + std::to_string(n); }

// A fresh, active copy of a row template under `parent`, upright at scale 1; none (logged) when the
// template or its row view is missing.
template <class Row>
Row* MakeRow(const std::string& path, engine::Transform* parent) {
  if (!parent) return nullptr;
  engine::GameObject* row = engine::Resources::Instantiate(path, parent);
  Row* item = row ? row->GetComponent<Row>() : nullptr;
  if (!item) {
    engine::Log::Warning(kTag, "row template missing: " + path);
    // Destroyed at once, not at the end of the frame: Init adds up the heights of the content's
    // children right after the rows are made, and a leftover copy would count.
    if (row) engine::DestroyImmediate(row);
    return nullptr;
  }
  row->SetActive(true);
  row->transform()->SetLocalScale({1, 1, 1});
  row->transform()->SetLocalRotationZ(0);
  return item;
}

}  // namespace

// The answer is written into a local through a reference, so a listener must call back before
// GlobalSend returns. Only the second value counts; the first is ignored.
template <class TView>
bool BaseShopDialog<TView>::HasAds() {
  bool hasAds = true;
  EventManager::GlobalSend(AdsEvents::HasAds::Create([&hasAds](bool, bool forever) { hasAds = !forever; }));
  return hasAds;
}

// ---- the list -------------------------------------------------------------------------------------

template <class TView>
void BaseShopDialog<TView>::Init() {
  // Init adds to items and coinItemCount without clearing them, so a second call would append a
  // second set of rows below the first.
  this->GetEventComp()->template Send<UIEvents::OnStoreOpen>();
  if (GameRuntime* runtime = GameRuntime::InstanceIfExists()) runtime->GetUserData().SetUnOpenedStore(false);

  // By Order; rows of equal Order keep their table order.
  const std::vector<TableIapStore::EntryPtr>& table = TableManager::Instance().GetIapStore().entries();
  // Indices are sorted instead of entries because std::sort is not stable: the index is the
  // tie-breaker. Orders 2, 1, 2 give the indices 1, 0, 2.
  std::vector<std::size_t> byOrder(table.size());
  for (std::size_t k = 0; k < byOrder.size(); ++k) byOrder[k] = k;
  std::sort(byOrder.begin(), byOrder.end(), [&table](std::size_t a, std::size_t b) {
    return std::pair(table[a]->Order(), a) < std::pair(table[b]->Order(), b);
  });
  std::vector<TableIapStore::EntryPtr> rows;
  rows.reserve(byOrder.size());
  for (std::size_t k : byOrder) rows.push_back(table[k]);

  const bool hasAds = HasAds();
  int bundleOrder = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = *rows[i];
    // Decides both the row's badge and what the purchase carries: once ads are gone for good, a
    // newly made row no longer offers their removal.
    const bool removeAds = hasAds && row.NoAds() == 1;
    // A row of any other type is passed over, though it still counts in rows.size() for the
    // last-row test below.
    if (row.Type() == "bundle") {
      InitBundleItem(bundleOrder++, row.Id(), row.Title(), row.Name(), row.CoinNum(), row.EnergyNum(), row.Hint1Num(),
                     row.Hint2Num(), row.Hint3Num(), removeAds, row.PriceDollar(), row.ProdId(), row.ExtraTag());
    } else if (row.Type() == "coin") {
      // The glow goes to hot rows (Tag 2) and to a coin row that ends the whole sorted list. If a
      // bundle comes last, the last coin row gets no glow from its position.
      const bool hasEffect = i + 1 == rows.size() || row.Tag() == 2;
      InitCoinItem(row.Id(), row.IconIndex(), row.Name(), row.CoinNum(), row.PriceDollar(), row.ExtraTag(),
                   row.ProdId(), removeAds, hasEffect, row.Tag() == 1, row.Tag() == 2);
    }
  }

  TView* view = this->View();
  if (view && view->coinItemRoot.Get()) {
    engine::RectTransform* coinRoot = view->coinItemRoot.Get();
    // Bundle rows were added in the loop above, so the coin root has to be moved behind them to be
    // laid out last.
    coinRoot->SetAsLastSibling();
    // Four coin rows give 4 * 120 + 260 = 740. This has to be set before the content is measured,
    // since the coin root's height is part of that sum.
    coinRoot->SetSizeWithCurrentAnchors(engine::RectAxis::Vertical,
                                        static_cast<float>(coinItemCount) * kCoinRootPerRow + kCoinRootBase);
    // The scrolled content holds the bundle rows and the coin root, so it grows with them.
    if (engine::RectTransform* content = view->content.Get()) {
      float height = 0.0f;
      int shown = 0;
      for (int c = 0; c < content->childCount(); ++c) {
        auto* child = dynamic_cast<engine::RectTransform*>(content->GetChild(c));
        // Hidden children take no room in the layout, so they add neither height nor a gap.
        if (!child || !child->gameObject()->activeSelf()) continue;
        height += child->rect().height;
        ++shown;
      }
      auto* group = content->gameObject()->template GetComponent<engine::VerticalLayoutGroup>();
      if (group) {
        // Gaps lie between children, so n shown children have n - 1 of them; the max keeps an
        // empty list from giving a negative gap. With heights 300, 300 and 740, spacing 20 and no
        // padding, the content becomes 1340 + 40 = 1380.
        height += group->padding().top + group->padding().bottom +
                  group->spacing() * static_cast<float>(std::max(0, shown - 1));
      }
      content->SetSizeWithCurrentAnchors(engine::RectAxis::Vertical, height);
    }
  }
  PlayOpenAnim();
  this->GetEventComp()->template Listen<UIEvents::RefreshRemoveAdsUI>(
      [this](const UIEvents::RefreshRemoveAdsUI&) { OnRefreshRemoveAds(); });
}

template <class TView>
void BaseShopDialog<TView>::InitCoinItem(int id, int iconIndex, const std::string& prodName, int coinNum, float price,
                                         int extreTag, const std::string& prodId, bool removeAds, bool hasEffect,
                                         bool best, bool hot) {
  TView* view = this->View();
  auto* item = view ? MakeRow<ShopCoinsItemView>(view->coinsItemTemplate, view->coinItemRoot.Get()) : nullptr;
  if (!item) return;
  engine::GameObject* row = item->gameObject();
  auto* rt = row->template transformAs<engine::RectTransform>();
  // The count before the increment is this row's slot. A row whose template failed has already
  // returned, so it leaves no hole in the column.
  rt->SetInsetAndSizeFromParentEdge(engine::RectEdge::Top,
                                    static_cast<float>(coinItemCount) * kCoinRowPitch + kCoinRowTop, kCoinRowHeight);
  ++coinItemCount;

  SetText(item->CoinNum, std::to_string(coinNum));
  SetText(item->PayButtonText, ShopDelivery::PriceLabel(price));
  // An extreTag of 20 reads "20% More"; 0 or less hides the label and leaves its text alone.
  SetShown(item->moreGo, extreTag > 0);
  if (extreTag > 0) SetText(item->moreText, std::to_string(extreTag) + "% More");
  SetShown(item->removeAds, removeAds);
  SetShown(item->bestGo, best);
  SetShown(item->hotGo, hot);
  if (engine::Image* image = item->coinImage.Get()) {
    // An index outside the list leaves the template's own picture in place and logs the row, which
    // can still be bought.
    if (iconIndex >= 0 && iconIndex < static_cast<int>(view->coinSprites.size())) {
      image->SetSprite(view->coinSprites[static_cast<std::size_t>(iconIndex)]);
      image->SetNativeSize();
    } else {
      engine::Log::Warning(kTag, "coin row " + std::to_string(id) + ": no coin picture " + std::to_string(iconIndex));
    }
  }
  // Held as a Ref, so a launch point destroyed before the tap reads as null instead of dangling.
  engine::Ref<engine::Transform> flyFrom = item->coinFlyFrom;
  if (engine::Button* pay = item->PayButton.Get()) {
    // Everything is captured by value: the strings arrive as references, and the tap comes long
    // after this call has returned.
    pay->onClick().AddListener(this, [this, id, prodName, coinNum, price, prodId, flyFrom, removeAds] {
      ShopDelivery::PlaySound("click");
      OnCoinItemPay(id, prodName, coinNum, price, prodId, flyFrom.Get(), removeAds);
    });
  }
  SetShown(item->effectGo, hasEffect);
  // The list keeps creation order, which PlayCloseAnim relies on for its stagger.
  items.emplace_back(row);
}

template <class TView>
void BaseShopDialog<TView>::InitBundleItem(int, int id, const std::string& title, const std::string& prodName,
                                           int coinNum, int encNum, int hint1Num, int hint2Num, int hint3Num,
                                           bool removeAds, float price, const std::string& prodId, int extraTag) {
  TView* view = this->View();
  auto* item = view ? MakeRow<ShopBundleItemView>(view->bundleItemTemplate, view->itemRoot.Get()) : nullptr;
  if (!item) return;
  engine::GameObject* row = item->gameObject();

  SetText(item->bundleName, Translate(title));
  SetText(item->coinCount, Plus(coinNum));
  SetText(item->encCount, Plus(encNum));
  const std::pair<const engine::Ref<engine::Text>*, int> hints[] = {
      {&item->hint1Count, hint1Num}, {&item->hint2Count, hint2Num}, {&item->hint3Count, hint3Num}};
  for (const auto& [text, n] : hints) {
    SetText(*text, Plus(n));
    if (engine::Text* t = text->Get()) {
      // Hides the whole hint slot, not just its number, so the "+0" written above is not seen.
      if (engine::Transform* parent = t->transform()->parent()) parent->gameObject()->SetActive(n > 0);
    }
  }
  SetText(item->extraText, std::to_string(extraTag) + "% BONUS");
  SetShown(item->removeAds, removeAds);
  SetText(item->priceText, ShopDelivery::PriceLabel(price));

  engine::Ref<engine::Transform> coinFrom = item->coinFlyFrom;
  engine::Ref<engine::Transform> encFrom = item->encFlyFrom;
  engine::Ref<ShopBundleItemView> itemRef(item);
  if (engine::Button* buy = item->shopButton.Get()) {
    // The copies include Refs to the launch points and to the row, whose hint pictures are needed
    // only after delivery, when the row may be gone.
    buy->onClick().AddListener(this, [=, this] {
      ShopDelivery::PlaySound("click");
      OnBundleItemPay(id, prodName, coinNum, encNum, hint1Num, hint2Num, hint3Num, removeAds, price, prodId,
                      coinFrom.Get(), encFrom.Get(), itemRef.Get());
    });
  }
  items.emplace_back(row);
}

template <class TView>
void BaseShopDialog<TView>::OnRefreshRemoveAds() {
  // The event only says that something may have changed, so the state is asked again and the
  // badges stay while ads are still on.
  if (HasAds()) return;
  for (const auto& ref : items) {
    engine::GameObject* row = ref.Get();
    if (!row) continue;
    // The list mixes both kinds of row, and the view component tells them apart. Only the badges
    // change here; the buttons keep the values they captured.
    if (auto* bundle = row->GetComponent<ShopBundleItemView>()) {
      SetShown(bundle->removeAds, false);
    } else if (auto* coin = row->GetComponent<ShopCoinsItemView>()) {
      SetShown(coin->removeAds, false);
    }
  }
}

// Shrinks the rows from the last to the first. With four rows the delays are 0.15, 0.1, 0.05 and 0
// s, so the first row is gone after 0.15 + 0.3 = 0.45 s.
template <class TView>
void BaseShopDialog<TView>::PlayCloseAnim() {
  const std::size_t n = items.size();
  for (std::size_t k = 0; k < n; ++k) {
    engine::Ref<engine::GameObject> row = items[k];
    this->Delay(static_cast<double>(n - k - 1) * kCloseStagger, [row] {
      if (engine::GameObject* g = row.Get()) engine::Tweens::Scale(g->transform(), 0.0f, kCloseScaleTime);
    });
  }
}

// ---- purchase -------------------------------------------------------------------------------------

template <class TView>
void BaseShopDialog<TView>::OnCoinItemPay(int id, const std::string& prodName, int coinNum, float price,
                                          const std::string& prodId, engine::Transform* coinFlyFrom, bool removeAds) {
  // Shared and, from StartPay on, const: the pay callback, each poll and the delivery hold the
  // same purchase, which therefore outlives the dialog if an answer is still due.
  auto purchase = std::make_shared<Purchase>();
  purchase->goods.id = id;
  purchase->goods.prodId = prodId;
  purchase->goods.price = price;
  purchase->goods.coinNum = coinNum;
  purchase->goods.removeAds = removeAds;
  purchase->coinFlyFrom = coinFlyFrom;
  StartPay(std::move(purchase), prodName);
}

template <class TView>
void BaseShopDialog<TView>::OnBundleItemPay(int id, const std::string& prodName, int coinNum, int encNum, int hint1Num,
                                            int hint2Num, int hint3Num, bool removeAds, float price,
                                            const std::string& prodId, engine::Transform* coinFlyFrom,
                                            engine::Transform* encFlyFrom, ShopBundleItemView* itemView) {
  auto purchase = std::make_shared<Purchase>();
  purchase->isBundle = true;
  // Filled by position, so this list has to follow the field order of ShopGoods; swapping two of
  // its int fields would still compile and mix up the counts.
  purchase->goods = {id, prodId, price, coinNum, encNum, hint1Num, hint2Num, hint3Num, removeAds};
  purchase->coinFlyFrom = coinFlyFrom;
  purchase->encFlyFrom = encFlyFrom;
  purchase->itemView = itemView;
  StartPay(std::move(purchase), prodName);
}

template <class TView>
void BaseShopDialog<TView>::StartPay(std::shared_ptr<const Purchase> purchase, const std::string& prodName) {
  engine::Log::Info(kTag, "pay");
  // One overlay count at most is held per dialog. A second purchase started while the first is
  // running raises no second one, which matches the single HideWaiting in ReleaseWaiting.
  if (!owesWaiting) {
    owesWaiting = true;
    MainWaitingDialog::ShowWaiting(true, {}, false);
  }
  const ShopGoods& g = purchase->goods;
  // Sent before the pay call, so that the start is reported ahead of any finish, even if the
  // result comes back at once.
  this->GetEventComp()->Send(BIEvents::IAPStart::Create(g.id, g.prodId, g.price));

  GameRuntime* runtime = GameRuntime::InstanceIfExists();
  const std::string userId = runtime ? std::to_string(runtime->GetAccount().UserId()) : std::string("-1");
  const std::string gameId = std::to_string(ProjectConfig::GAME_ID());
  // The result comes from the purchase service, which outlives this dialog.
  engine::Ref<BaseShopDialog> self(this);
  // Keeps a Ref to the dialog rather than a pointer. If the dialog has gone, the result is only
  // logged: no polling starts from here and no finish event is sent.
  auto onResult = [self, purchase](bool success, std::string text, BIEvents::IAPFinish::Reason reason) {
    BaseShopDialog* dialog = self.Get();
    if (!dialog) {
      engine::Log::Info(kTag, "pay result after the shop closed: " + text + "; the order waits for the next check");
      return;
    }
    dialog->OnPayResult(purchase, success, text, reason);
  };
  const std::string price = ShopDelivery::InvariantPrice(g.price);
  // Both routes pass the same arguments and the same callback. Coin packs go out as an event,
  // bundles call the purchase service directly.
  if (!purchase->isBundle) {
    this->GetEventComp()->Send(
        IapEvents::Pay::Create(price, "1", g.prodId, prodName, userId, gameId, PAY_TYPE, std::move(onResult), ""));
  } else if (PayManager* pay = PayManager::InstanceIfExists()) {
    pay->Pay(price, "1", g.prodId, prodName, userId, gameId, PAY_TYPE, std::move(onResult), "");
  } else {
    engine::Log::Warning(kTag, "no purchase service");
    // No callback will ever come on this path, so the purchase is ended here, which also lowers
    // the overlay.
    Fail(g, BIEvents::IAPFinish::Reason::PAY_FAILED);
  }
}

template <class TView>
void BaseShopDialog<TView>::OnPayResult(std::shared_ptr<const Purchase> purchase, bool success, const std::string& text,
                                        BIEvents::IAPFinish::Reason reason) {
  engine::Log::Info(kTag, "pay result:" + text);
  if (!success) {
    Fail(purchase->goods, reason);
    return;
  }
  // Polling asks for the order by its id, so a success without one cannot be confirmed and ends as
  // a data error.
  if (text.empty()) {
    engine::Log::Warning(kTag, "a payment succeeded without an order id");
    Fail(purchase->goods, BIEvents::IAPFinish::Reason::DATA_ERROR);
    return;
  }
  // Must be set before CheckOrderShipped, which returns at once while the flag is false.
  checkShipp = true;
  // A time-out left from an earlier purchase would clear the flag too soon for this one, so it is
  // stopped before a new 30 s start.
  checkTimeOutCoroutine.Cancel();
  checkTimeOutCoroutine = this->StartCoroutine(checkShippTimeout());
  CheckOrderShipped(text, purchase);
  if (!purchase->isBundle) {
    if (GameRuntime* runtime = GameRuntime::InstanceIfExists()) runtime->GetUserData().SetHasIAP(true);
  }
}

// Only clears the flag; it reports nothing itself. The next delayed poll finds the flag down and
// calls Fail, so the user sees the time-out a little after the 30 s.
template <class TView>
engine::Task BaseShopDialog<TView>::checkShippTimeout() {
  co_await engine::WaitForSeconds(CHECK_SHIPP_TIMEOUT);
  checkShipp = false;
}

// Asks once, and asks again 0.5 s after an answer that does not confirm the order. Requests for
// one order therefore never overlap, and a slow server means fewer polls in the 30 s.
template <class TView>
void BaseShopDialog<TView>::CheckOrderShipped(const std::string& orderId, std::shared_ptr<const Purchase> purchase) {
  if (!checkShipp) return;
  PayManager* pay = PayManager::InstanceIfExists();
  if (!pay) {
    engine::Log::Warning(kTag, "no purchase service to check order " + orderId);
    Fail(purchase->goods, BIEvents::IAPFinish::Reason::DATA_ERROR);
    return;
  }
  engine::Ref<BaseShopDialog> self(this);
  pay->GetOrderData(orderId, [self, orderId, purchase](bool ok, const Order& answer) {
    // checkShipp is not looked at here: a confirming answer delivers even when the time-out passed
    // while it was on its way.
    if (ok && answer.state == 0) {
      DoShipped(self, answer, purchase);
      return;
    }
    BaseShopDialog* dialog = self.Get();
    if (!dialog) return;  // the order waits for the missed-purchase check
    // The plain pointer is enough because the delay belongs to the dialog and is dropped with it.
    dialog->Delay(CHECK_SHIPP_INTERVAL, [dialog, orderId, purchase] {
      // Tested here as well as at the top of CheckOrderShipped, because that early return is
      // silent: without this branch a time-out would leave the overlay up and send no finish
      // event.
      if (dialog->checkShipp) {
        dialog->CheckOrderShipped(orderId, purchase);
        return;
      }
      engine::Log::Warning(kTag, "order " + orderId + " not confirmed in time; it waits for the next check");
      dialog->Fail(purchase->goods, BIEvents::IAPFinish::Reason::CHECK_ORDER_TIME_OUT);
    });
  });
}

template <class TView>
void BaseShopDialog<TView>::DoShipped(engine::Ref<BaseShopDialog> self, const Order& order,
                                      std::shared_ptr<const Purchase> purchase) {
  BaseShopDialog* dialog = self.Get();
  if (dialog) {
    // Ends the polling and lowers the overlay before anything is granted, so this happens for an
    // order that was delivered before as well.
    dialog->bought = true;
    dialog->checkShipp = false;
    dialog->checkTimeOutCoroutine.Cancel();
    dialog->ReleaseWaiting();
  }
  const ShopGoods& g = purchase->goods;
  // Without the dialog there is no launch point, so the flight gets the zero position; the goods
  // do not depend on it.
  const engine::Vector3 coinFrom = dialog ? ShopDelivery::LaunchPoint(purchase->coinFlyFrom) : engine::Vector3{};
  // A bundle's coins burst only from the coin rows.
  if (!ShopDelivery::Deliver(order, g, coinFrom, !purchase->isBundle)) {
    // Stops here so that a repeated order does not log its coins, items and success a second time.
    engine::Log::Info(kTag, "order " + order.orderId + " was delivered before");
    return;
  }
  // Sent globally rather than through the dialog's event component, since the dialog may no longer
  // exist.
  EventManager::GlobalSend(BIEvents::LogCoinGet::Create(g.coinNum, BIEvents::LogCoinGet::Reason::IAP));
  if (purchase->isBundle) {
    const engine::Vector3 encFrom = dialog ? ShopDelivery::LaunchPoint(purchase->encFlyFrom) : engine::Vector3{};
    // The cap applies to the flight only: 25 energy flies as 10, 4 as 4. The full amount was
    // already handed to Deliver with the goods.
    ShopDelivery::FlyEnergy(encFrom, std::min(g.energyNum, 10));
    EventManager::GlobalSend(
        BIEvents::GetItem::Create(BIEvents::GetItem::Reason::IAP, g.hint1Num, g.hint2Num, g.hint3Num));
    if (dialog) {
      engine::Ref<ShopBundleItemView> row = purchase->itemView;
      // g is a reference into the purchase, but capturing it by value copies the goods, so the
      // delayed call does not need the purchase to stay alive.
      dialog->Delay(HINT_FLIGHT_DELAY, [row, g] {
        ShopBundleItemView* view = row.Get();
        // Takes a pointer to member to pick one of the three hint pictures; a missing row or
        // picture gives the zero position.
        auto from = [view](engine::Ref<engine::Image> ShopBundleItemView::*bg) {
          engine::Image* image = view ? (view->*bg).Get() : nullptr;
          return image ? image->transform()->position() : engine::Vector3{};
        };
        std::vector<ShopDelivery::HintFlight> flights;
        // One flight per kind of hint, not per piece: counts 3, 0 and 1 give two flights, for
        // Hint1 and Hint3.
        if (g.hint1Num > 0) flights.push_back({ReusableGameObjectType::Hint1Fly, from(&ShopBundleItemView::hint1Bg)});
        if (g.hint2Num > 0) flights.push_back({ReusableGameObjectType::Hint2Fly, from(&ShopBundleItemView::hint2Bg)});
        if (g.hint3Num > 0) flights.push_back({ReusableGameObjectType::Hint3Fly, from(&ShopBundleItemView::hint3Bg)});
        ShopDelivery::FlyHints(flights, 0);
      });
    }
  }
  EventManager::GlobalSend(BIEvents::IAPFinish::Create(g.id, g.prodId, g.price, BIEvents::IAPFinish::Reason::SUCC));
}

// The common end of a purchase that was not delivered: the user gets the same prompt for each
// cause, and only the finish event carries the reason.
template <class TView>
void BaseShopDialog<TView>::Fail(const ShopGoods& g, BIEvents::IAPFinish::Reason reason) {
  this->GetEventComp()->Send(UIEvents::ShowPromptText::Create(Translate("TID_CODE_PAYMENT_ERROR")));
  this->GetEventComp()->Send(BIEvents::IAPFinish::Create(g.id, g.prodId, g.price, reason));
  ReleaseWaiting();
}

template <class TView>
void BaseShopDialog<TView>::ReleaseWaiting() {
  if (!owesWaiting) return;
  // Cleared first, and tested above, so that delivery, failure and destruction can all call this
  // while the overlay is lowered just once per raise.
  owesWaiting = false;
  MainWaitingDialog::HideWaiting(false);
}

template <class TView>
void BaseShopDialog<TView>::OnDialogDestroy() {
  // The polls and the time-out end with the dialog; the overlay it raised must not stay up.
  ReleaseWaiting();
}

template <class TView>
void BaseShopDialog<TView>::OnSettingButton(const std::string& tag) {
  // The tap carries the name of the dialog whose bar was shown, so taps meant for another dialog
  // are left alone.
  if (tag != this->DialogName()) return;
  this->GetEventComp()->Send(BIEvents::LogTapBtn::Create(BIEvents::LogTapBtn::Reason::SETTING));
  this->GetEventComp()->template Send<SceneEvents::OpenSettingDialog>();
}

// The member bodies live in this source file, so they exist for other files only through these two
// instantiations. A shop form with a new view type needs its own line here, or it will not link.
template class BaseShopDialog<MainShopView>;
template class BaseShopDialog<PopShopView>;
