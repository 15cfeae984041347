/*
 * Plays the shop against a loopback game server: the rows made from the product table, a purchase
 * from tap to saved goods, and orders that were paid but missed. A purchase goes from the row's
 * button through the desktop store to the order check, after which the goods are granted, saved
 * and reported to the server. Missed orders come as a list, from CheckReplenishment or sent
 * directly, and are handed out one ShippingDialog at a time. Server replies need real time, so
 * tests wait for them with StepUntil or Settle and use StepSeconds for the shop's own timers.
 */
#include "screens/meta/main_shop_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/ads_events.h"
#include "core/scene_events.h"
#include "core/top_button_events.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "screens/meta/pop_shop_dialog.h"
#include "shop_fixture.h"
#include "support/source_files.h"

namespace {

// Expected both after a cancel and after a timed-out order; it has to match the text shown from
// the shipped string table.
constexpr const char* kNotCompleted =
    "The purchase was not completed. If you were charged, the items arrive on your next visit.";

using Reason = BIEvents::IAPFinish::Reason;

// Adds row lookup and tapping to the shop fixture. The helpers take positions among rows of one
// kind, so coin row 0 is the first coin pack even when bundles come before it in the list.
class ShopDialogTest : public qmtest::ShopTest {
 protected:
  // Pushes the shop, routes to it without a shift and gives it three frames. The result is null
  // when the push fails, so callers check it before use.
  template <class D = MainShopDialog>
  D* OpenShop() {
    D* shop = ui->PushDialog<D>(D::TEMPLATE_NAME);
    EXPECT_NE(shop, nullptr);
    if (!shop) return nullptr;
    shop->OnSceneRouted(*SceneEvents::SwitchToMainShopDialog::Create(ShiftDir::None));
    Step(3);
    return shop;
  }
  // The k-th row of its kind, in the order the shop made them.
  template <class Row, class D>
  static Row* Nth(D* shop, std::size_t k) {
    // k goes down only on rows that have the wanted component, because && skips k-- for the
    // others. With k = 1 the first match lowers it to 0 and the second is returned; with too few
    // matches the result is null.
    for (const auto& item : shop->items) {
      if (Row* row = item.Get() ? item->template GetComponent<Row>() : nullptr; row && k-- == 0) return row;
    }
    return nullptr;
  }
  template <class D>
  static ShopCoinsItemView* CoinRow(D* shop, std::size_t k) {
    return Nth<ShopCoinsItemView>(shop, k);
  }
  template <class D>
  static ShopBundleItemView* BundleRow(D* shop, std::size_t k) {
    return Nth<ShopBundleItemView>(shop, k);
  }
  bool Logged(const std::string& part) {
    for (const auto& line : log.Lines()) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  // Scrolls so the coin rows are on screen, then taps the row's price button like a player.
  template <class D>
  void TapCoinRow(D* shop, std::size_t k) {
    // 0 is the bottom end of the list, where the coin panel sits below the bundles.
    shop->gameObject()->template GetComponentInChildren<engine::ScrollRect>()->SetVerticalNormalizedPosition(0.0f);
    Step(2);
    driver.Tap(qmtest::UIDriver::CenterOf(CoinRow(shop, k)->PayButton->gameObject()));
  }
  // The list is scrolled down from its top until the row's button lies whole inside its viewport.
  void TapBundleRow(MainShopDialog* shop, std::size_t k) {
    auto* list = shop->gameObject()->template GetComponentInChildren<engine::ScrollRect>();
    engine::GameObject* button = BundleRow(shop, k)->shopButton->gameObject();
    // The position falls from 1 in steps of an eighth, so at most nine are tried. The loop ends at
    // 0 even if the button is not wholly visible there.
    for (float at = 1.0f;; at = std::max(0.0f, at - 0.125f)) {
      list->SetVerticalNormalizedPosition(at);
      Step(2);
      const engine::Rect view = list->gameObject()->transformAs<engine::RectTransform>()->worldRect();
      const engine::Rect face = button->transformAs<engine::RectTransform>()->worldRect();
      if (at <= 0.0f || (view.yMin() <= face.yMin() && face.yMax() <= view.yMax())) break;
    }
    driver.Tap(qmtest::UIDriver::CenterOf(button));
  }
  // A null reference counts as not shown. Only the object's own flag is read, so a hidden parent
  // does not matter.
  static bool Shown(const engine::Ref<engine::GameObject>& go) { return go.Get() && go->activeSelf(); }
  // A missing text gives a marker string, so a comparison fails with a readable value instead of a
  // null access.
  static std::string TextOf(const engine::Ref<engine::Text>& t) { return t.Get() ? t->text() : "<none>"; }
};

// ---- rows -------------------------------------------------------------------------------------------

TEST_F(ShopDialogTest, TheShippedTableMakesItsRowsWithLabelsPricesTagsAndNoAdsMarks) {
  MainShopDialog* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  // Six coin packs and three bundles, matching the two lists of expectations below.
  ASSERT_EQ(shop->items.size(), 9u);
  EXPECT_FALSE(User().UnOpenedStore());

  struct CoinExpect {
    const char* coins;
    const char* price;
    const char* more;  // nullptr: hidden
    bool best, hot, effect;
  };
  const CoinExpect coins[] = {
      {"200", "$ 0.99", nullptr, false, false, false},
      {"700", "$ 2.99", "17% More", false, false, false},
      {"1300", "$ 4.99", "30% More", true, false, false},
      {"2800", "$ 9.99", "40% More", false, true, true},
      {"6000", "$ 19.99", "50% More", false, false, false},
      {"16000", "$ 49.99", "60% More", false, false, true},  // the last row shows the effect with Tag 0
  };
  for (std::size_t k = 0; k < std::size(coins); ++k) {
    SCOPED_TRACE(k);
    ShopCoinsItemView* row = CoinRow(shop, k);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(TextOf(row->CoinNum), coins[k].coins);
    EXPECT_EQ(TextOf(row->PayButtonText), coins[k].price);
    EXPECT_EQ(Shown(row->moreGo), coins[k].more != nullptr);
    if (coins[k].more) EXPECT_EQ(TextOf(row->moreText), coins[k].more);
    EXPECT_EQ(Shown(row->bestGo), coins[k].best);
    EXPECT_EQ(Shown(row->hotGo), coins[k].hot);
    EXPECT_EQ(Shown(row->effectGo), coins[k].effect);
    EXPECT_FALSE(Shown(row->removeAds));
    auto* rt = row->gameObject()->transformAs<engine::RectTransform>();
    // Half of 114 is the 57 added below to get from the centre to the top edge. Row 0 starts at
    // -100 and row 5 at -(100 + 140 * 5) = -800.
    EXPECT_FLOAT_EQ(rt->rect().height, 114.0f);
    // The top edge (the pivot is the row's centre).
    EXPECT_FLOAT_EQ(rt->anchoredPosition().y + 57.0f, -(100.0f + 140.0f * static_cast<float>(k)));
  }
  // For six rows this is 980. The last row's lower edge lies at 800 + 114 = 914, inside that
  // height.
  EXPECT_FLOAT_EQ(shop->View()->coinItemRoot->rect().height, 6 * 120.0f + 260.0f);

  struct BundleExpect {
    const char* name;
    const char* coins;
    const char* energy;
    int hints[3];
    const char* bonus;
    const char* price;
    bool noAds;
  };
  const BundleExpect bundles[] = {
      {"Starter Bundle", "+500", "+10", {2, 1, 2}, "100% BONUS", "$ 1.99", false},
      {"No-Ads Bundle", "+1200", "+20", {3, 2, 3}, "150% BONUS", "$ 4.99", true},
      {"Mega Bundle", "+3000", "+40", {6, 4, 6}, "200% BONUS", "$ 9.99", true},
  };
  for (std::size_t k = 0; k < std::size(bundles); ++k) {
    SCOPED_TRACE(k);
    ShopBundleItemView* row = BundleRow(shop, k);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(TextOf(row->bundleName), bundles[k].name);
    EXPECT_EQ(TextOf(row->coinCount), bundles[k].coins);
    EXPECT_EQ(TextOf(row->encCount), bundles[k].energy);
    EXPECT_EQ(TextOf(row->hint1Count), "+" + std::to_string(bundles[k].hints[0]));
    EXPECT_EQ(TextOf(row->hint3Count), "+" + std::to_string(bundles[k].hints[2]));
    EXPECT_EQ(TextOf(row->extraText), bundles[k].bonus);
    EXPECT_EQ(TextOf(row->priceText), bundles[k].price);
    EXPECT_EQ(Shown(row->removeAds), bundles[k].noAds);
  }
  // The coin panel follows the bundle rows.
  EXPECT_EQ(shop->View()->coinItemRoot->GetSiblingIndex(), shop->View()->itemRoot->childCount() - 1);

  // Ads removed for good: the marks go, and a new shop shows none.
  EventManager::GlobalSend<AdsEvents::RemoveAdsForever>();
  // The open shop hides its marks as soon as the event is sent, with no frame in between; the
  // second shop below covers rows made afterwards.
  EXPECT_FALSE(Shown(BundleRow(shop, 1)->removeAds));
  ui->PopDialog(shop);
  Step(30);
  MainShopDialog* again = OpenShop();
  ASSERT_NE(again, nullptr);
  EXPECT_FALSE(Shown(BundleRow(again, 2)->removeAds));
}

TEST_F(ShopDialogTest, RowsOfEqualOrderKeepTheirTableOrderAndUnknownTypesMakeNoRow) {
  std::string table;
  // Order 1 comes first: product 2 makes a row and product 4, a gift, makes none. Products 1, 3
  // and 5 share order 2 and keep their table order, hence 20, 10, 30, 50.
  for (auto [id, order, type, coinsText] : {std::tuple{"1", "2", "coin", "10"},
                                            {"2", "1", "coin", "20"},
                                            {"3", "2", "coin", "30"},
                                            {"4", "1", "gift", "40"},
                                            {"5", "2", "coin", "50"}}) {
    table += std::string(id) + "\tp" + id + "\tp" + id + "\tN" + id + "\t" + order + "\t0" + "\t0\t0\t0\t0\tTID_X\t" +
             type + "\t0\tp\tp\t0.5\t" + coinsText + "\t0\t0\t0\t0\t0\n";
  }
  ASSERT_TRUE(TableManager::Instance().LoadOneTable("iap_store", table).ok);
  MainShopDialog* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  std::vector<std::string> shown;
  for (const auto& item : shop->items) shown.push_back(item->GetComponent<ShopCoinsItemView>()->CoinNum->text());
  EXPECT_EQ(shown, (std::vector<std::string>{"20", "10", "30", "50"}));
  // The price keeps the table's 0.5 and is not padded to two decimals.
  EXPECT_EQ(TextOf(CoinRow(shop, 0)->PayButtonText), "$ 0.5");
}

TEST_F(ShopDialogTest, LeavingThePopUpShopWithoutAPurchaseOffersCoinsForAVideo) {
  int offers = 0;
  recorder->GetEventComp()->Listen<SceneEvents::OpenRewardedAdToCoinDialog>(
      [&offers](const SceneEvents::OpenRewardedAdToCoinDialog&) { ++offers; });
  // The coin limit is read from the table, so the cases test it at its edge: one coin below still
  // gets the offer, the exact amount does not.
  const int enough = TableManager::Instance().GetGameConfigByID(1)->PUserRv();
  struct Case {
    const char* what;
    bool buyFirst;
    bool hasIAP;
    int coins;
    int offers;
  };
  const Case cases[] = {
      {"never bought", false, false, 5000, 1},
      {"bought before, coins short", false, true, enough - 1, 1},
      {"bought before, coins enough", false, true, enough, 0},
      {"bought in this shop", true, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    offers = 0;
    User().SetHasIAP(c.hasIAP);
    // Brings the balance to c.coins from either side: with 6000 and a target of 5000 it takes 1000
    // and then adds 0; with 0 it takes nothing and adds 5000.
    if (User().Coin() > c.coins) User().ConsumeCoin(User().Coin() - c.coins, "test");
    User().AddCoin(c.coins - User().Coin(), "test");
    PopShopDialog* shop = OpenShop<PopShopDialog>();
    ASSERT_NE(shop, nullptr);
    // This case starts without a past purchase and without coins, so the missing offer comes from
    // buying here, not from the starting state.
    if (c.buyFirst) {
      TapCoinRow(shop, 0);
      ASSERT_TRUE(StepUntil([&] { return shop->bought; }));
    }
    // The back event is sent globally with a dialog's name; one meant for another dialog must
    // leave this shop on top.
    EventManager::GlobalSend(TopButtonEvents::BackButtonClick::Create("someone else"));
    Step(2);
    EXPECT_EQ(ui->GetTop(), shop);
    EventManager::GlobalSend(TopButtonEvents::BackButtonClick::Create(shop->DialogName()));
    // The offer comes between 0.4 and 0.6 s after leaving, so the count is checked on both sides.
    StepSeconds(0.4);
    EXPECT_EQ(offers, 0);
    StepSeconds(0.2);
    EXPECT_EQ(offers, c.offers);
    ui->ClearAllDialogs(false);
    Step(2);
  }
}

// ---- purchase and delivery ------------------------------------------------------------------------

TEST_F(ShopDialogTest, ACoinPackBoughtOnThePaySheetArrivesOnce) {
  // With this on, the purchase waits at a sheet on screen, which the test taps like a player.
  DesktopNativePlugin::Get().SetOnScreen(true);
  MainShopDialog* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  const int before = User().Coin();
  TapCoinRow(shop, 0);
  EXPECT_EQ(MainWaitingDialog::WaitingDepth(), 1);
  Step(2);
  ASSERT_NE(qmtest::UIDriver::Find("DesktopPaySheet"), nullptr);
  // The pay call carries the price in the invariant form, whatever the device's culture.
  const auto& calls = DesktopNativePlugin::Get().Calls();
  auto call = std::find_if(calls.rbegin(), calls.rend(), [](const auto& c) { return c.method == "Pay"; });
  ASSERT_NE(call, calls.rend());
  EXPECT_EQ(call->args.at(0), "0.99");
  EXPECT_EQ(call->args.at(1), "1");
  EXPECT_EQ(call->args.at(2), "com.quillmoor.coins4");
  EXPECT_EQ(call->args.at(4), std::to_string(runtime->GetAccount().UserId()));
  EXPECT_EQ(call->args.at(6), "googleiab");
  EXPECT_EQ(driver.ReadText("DesktopPaySheet/Panel/Product"), "Pile of Coins");
  EXPECT_EQ(driver.ReadText("DesktopPaySheet/Panel/Price"), "$ 0.99");
  ASSERT_TRUE(driver.TapObject("DesktopPaySheet/Panel/Buy"));

  // The coins arrive first; Settle then waits for the replies still under way before the overlay,
  // the flags and the finish event are checked.
  ASSERT_TRUE(StepUntil([&] { return User().Coin() != before; }));
  Settle();
  EXPECT_EQ(User().Coin(), before + 200);
  EXPECT_EQ(MainWaitingDialog::WaitingDepth(), 0);
  EXPECT_TRUE(shop->bought);
  EXPECT_EQ(finishes, std::vector<Reason>{Reason::SUCC});
  EXPECT_TRUE(User().HasIAP());
  // Saved with its order before the server heard of it; the server has it as delivered.
  const std::string orderId = pay->CpOrderId();
  auto saved = SavedUser();
  EXPECT_EQ(saved->Coin(), before + 200);
  EXPECT_TRUE(saved->HasShippedOrder(orderId));
  // State 1 is the server's mark for a delivered order. It is polled because the report reaches
  // the server on its own time, after the goods are saved.
  ASSERT_TRUE(StepUntil([&] { return ServerOrderState(orderId) == 1; }));

  // A later check of the orders delivers nothing again.
  pay->CheckReplenishment();
  Settle();
  EXPECT_EQ(shippingRequests, 0);
  EXPECT_EQ(User().Coin(), before + 200);
}

TEST_F(ShopDialogTest, ThePaySheetsCancelReportsAFailureAndLowersTheOverlay) {
  DesktopNativePlugin::Get().SetOnScreen(true);
  MainShopDialog* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  const int before = User().Coin();
  TapCoinRow(shop, 1);
  Step(2);
  ASSERT_TRUE(driver.TapObject("DesktopPaySheet/Panel/Cancel"));
  Step(3);
  EXPECT_EQ(finishes, std::vector<Reason>{Reason::PAY_CANCEL});
  // One text for every purchase that did not complete, true of a cancel as of a lost confirmation.
  EXPECT_EQ(prompts, std::vector<std::string>{kNotCompleted});
  EXPECT_EQ(MainWaitingDialog::WaitingDepth(), 0);
  EXPECT_EQ(User().Coin(), before);
}

// Every good of a paid ad removal is the player's at delivery, whatever becomes of its flights: a
// coin pack of no coins (no coin flight ends), a bundle without hint boosters (no hint flight), a
// dialog popped before its hint flights start.
TEST_F(ShopDialogTest, EveryGoodIsGrantedAndSavedAtDeliveryWhateverTheFlights) {
  // The two added rows have orders 10 and 11 and come after the shipped ones, so they are coin row
  // 6, after 0 to 5, and bundle row 3, after 0 to 2.
  std::string table = qmtest::ShippedTable("iap_store");
  table +=
      "10\tp.nocoins\tp.nocoins\tNo "
      "Coins\t10\t0\t0\t0\t0\t0\tTID_UI_STORE_COINPACKAGE\tcoin\t0\tp\tp\t0.99\t0\t0\t0\t0\t0\t1\n";
  table += "11\tp.nohints\tp.nohints\tNo Hints\t11\t0\t0\t0\t10\t0\tTID_X\tbundle\t0\tp\tp\t1.99\t100\t5\t0\t0\t0\t1\n";
  ASSERT_TRUE(TableManager::Instance().LoadOneTable("iap_store", table).ok);
  struct Case {
    const char* what;
    bool bundle;
    std::size_t row;
    int coins, energy, hint1, hint2, hint3;
    std::size_t hintFlights;
  };
  const Case cases[] = {
      {"no-ads bundle, popped at once", true, 1, 1200, 20, 3, 2, 3, 0},
      {"coin pack of 0 coins", false, 6, 0, 0, 0, 0, 0, 0},
      {"bundle without hints", true, 3, 100, 5, 0, 0, 0, 0},
      {"bundle left open", true, 0, 500, 10, 2, 1, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case, or the ad removal of an earlier one would hide a missing grant in
    // this one.
    User().SetRemoveAdsForever(false);
    hintFlights.clear();
    // Balances carry over from case to case, so gains are measured against what the player holds
    // now.
    const int coins = User().Coin(), energy = User().Energy();
    const int h1 = User().BoosterCount(BoosterType::StackHint1), h2 = User().BoosterCount(BoosterType::StackHint2),
              h3 = User().BoosterCount(BoosterType::StackHint3);
    MainShopDialog* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    if (c.bundle) TapBundleRow(shop, c.row);
    else TapCoinRow(shop, c.row);
    ASSERT_TRUE(StepUntil([&] { return shop->bought; }));
    // The three cases that expect no hint flight are popped as soon as the shop reports the
    // purchase; the last stays open, and its three kinds of hint fly within the 1.5 s.
    const bool popAtOnce = c.hintFlights == 0;
    if (popAtOnce) ui->PopDialog(shop);
    StepSeconds(1.5);
    auto saved = SavedUser();
    // The same sums must hold in memory and in the file read back, so a good that was granted but
    // not saved fails here.
    for (const UserData* u : {&User(), saved.get()}) {
      EXPECT_EQ(u->Coin(), coins + c.coins);
      EXPECT_EQ(u->Energy(), energy + c.energy);
      EXPECT_EQ(u->BoosterCount(BoosterType::StackHint1), h1 + c.hint1);
      EXPECT_EQ(u->BoosterCount(BoosterType::StackHint2), h2 + c.hint2);
      EXPECT_EQ(u->BoosterCount(BoosterType::StackHint3), h3 + c.hint3);
      // False only for bundle row 0, the Starter Bundle; bundle rows 1 and 3 and coin row 6 all
      // remove ads.
      EXPECT_EQ(u->RemoveAdsForever(), c.row != 0 || !c.bundle);
    }
    EXPECT_EQ(hintFlights.size(), c.hintFlights);
    EXPECT_EQ(MainWaitingDialog::WaitingDepth(), 0);
    if (!popAtOnce) ui->PopDialog(shop);
    Step(30);
  }
}

TEST_F(ShopDialogTest, AnOrderNeverConfirmedTimesOutAfterThirtySecondsAndDeliversNothing) {
  MainShopDialog* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  const int before = User().Coin();
  // The store gives no result of its own here; the test posts the pay result itself to start the
  // order check.
  DesktopNativePlugin::Get().ScriptPayLost();
  TapCoinRow(shop, 2);
  // Paid, but the server never learns of the order: every poll answers "not found".
  engine::NativeMessages::Post("PayManager", "OnPayCallback", "1");
  ASSERT_TRUE(StepUntil([&] { return shop->checkShipp; }));
  StepSeconds(20);
  // Twenty seconds in, the order is still being polled: no finish has been reported and the
  // overlay is still up.
  EXPECT_TRUE(finishes.empty());
  EXPECT_EQ(MainWaitingDialog::WaitingDepth(), 1);
  ASSERT_TRUE(StepUntil([&] { return !finishes.empty(); }));
  EXPECT_EQ(finishes, std::vector<Reason>{Reason::CHECK_ORDER_TIME_OUT});
  EXPECT_EQ(prompts, std::vector<std::string>{kNotCompleted});
  EXPECT_EQ(MainWaitingDialog::WaitingDepth(), 0);
  EXPECT_FALSE(shop->bought);
  EXPECT_EQ(User().Coin(), before);
}

TEST_F(ShopDialogTest, ShopPoppedWhilePayingLowersItsOverlayAndLeavesTheOrderForLater) {
  PopShopDialog* shop = OpenShop<PopShopDialog>();
  ASSERT_NE(shop, nullptr);
  DesktopNativePlugin::Get().ScriptPayLost();
  TapCoinRow(shop, 0);
  ASSERT_EQ(MainWaitingDialog::WaitingDepth(), 1);
  ui->PopDialog(shop);
  Step(30);
  EXPECT_EQ(MainWaitingDialog::WaitingDepth(), 0);
  // The result arrives after the shop has gone: nothing is delivered and nothing is lowered twice.
  const int before = User().Coin();
  // The test raises an overlay of its own. Without it the depth would already be 0, and a second
  // lowering by the late result could go unnoticed.
  MainWaitingDialog::ShowWaiting();
  engine::NativeMessages::Post("PayManager", "OnPayCallback", "1");
  Settle();
  EXPECT_EQ(MainWaitingDialog::WaitingDepth(), 1);
  EXPECT_EQ(User().Coin(), before);
  MainWaitingDialog::HideWaiting(true);
}

// ---- missed purchases ----------------------------------------------------------------------------

TEST_F(ShopDialogTest, TwoMissedOrdersAreDeliveredOneByOneAfterARestart) {
  // Both orders are recorded as paid before the restart; the server fixture outlives Boot, so the
  // new run finds them.
  PaidOrderOnServer("missed-1", "com.quillmoor.coins4");
  PaidOrderOnServer("missed-2", "com.quillmoor.bundle1");
  // Boot sets runtime, pay and ui anew, so pointers taken from the old run must not be used after
  // it. Counters such as shippingRequests are not reset.
  Boot();
  const int coins = User().Coin(), energy = User().Energy();
  pay->CheckReplenishment();
  ASSERT_TRUE(StepUntil([] { return ShippingDialog::Instance() != nullptr; }));
  ShippingDialog* first = ShippingDialog::Instance();
  Step(20);
  EXPECT_EQ(TextOf(first->View()->title), "Coin Package");
  EXPECT_EQ(TextOf(first->View()->coinNum), "+200");
  EXPECT_TRUE(Shown(first->View()->CoinType));
  EXPECT_FALSE(Shown(first->View()->BundleType));
  driver.Tap(qmtest::UIDriver::CenterOf(first->View()->collectButton->gameObject()));
  EXPECT_EQ(User().Coin(), coins + 200);
  EXPECT_TRUE(SavedUser()->HasShippedOrder("missed-1"));

  // The next popup about a second later.
  StepSeconds(0.8);
  // 0.8 s after the first collect no popup is open, which shows that the second order waits its
  // turn.
  EXPECT_EQ(ShippingDialog::Instance(), nullptr);
  ASSERT_TRUE(StepUntil([] { return ShippingDialog::Instance() != nullptr; }));
  ShippingDialog* second = ShippingDialog::Instance();
  Step(20);
  EXPECT_EQ(TextOf(second->View()->title), "Starter Bundle");
  EXPECT_EQ(TextOf(second->View()->energyNum), "+10");
  // The close button delivers as the collect button does.
  driver.Tap(qmtest::UIDriver::CenterOf(second->View()->closeButton->gameObject()));
  EXPECT_EQ(User().Coin(), coins + 700);
  EXPECT_EQ(User().Energy(), energy + 10);
  // One flight for each of the three hint kinds in the bundle, not one for each of its five hints.
  EXPECT_EQ(hintFlights.size(), 3u);
  ASSERT_TRUE(StepUntil([&] { return ServerOrderState("missed-1") == 1 && ServerOrderState("missed-2") == 1; }));
  // 120 frames are two seconds, longer than the gap between popups, so a third popup would have
  // opened by now.
  Step(120);
  EXPECT_EQ(ShippingDialog::Instance(), nullptr);

  // The next check finds nothing to deliver.
  const int requests = shippingRequests;
  pay->CheckReplenishment();
  Settle();
  EXPECT_EQ(shippingRequests, requests);
  EXPECT_EQ(User().Coin(), coins + 700);
}

// A paid order as the order server reports it.
Order MissedOrder(const char* id, const char* prod) {
  // Only the id and the product are filled in; the other fields keep what Order gives them.
  Order o;
  o.orderId = id;
  o.prodId = prod;
  return o;
}

TEST_F(ShopDialogTest, OrdersWhosePopupFindsAnotherStillOpenWaitForTheNextCheck) {
  const int coins = User().Coin();
  EventManager::GlobalSend(SceneEvents::OpenShippingDialog::Create(
      {MissedOrder("first", "com.quillmoor.coins4"), MissedOrder("waits", "com.quillmoor.coins5")}));
  ASSERT_NE(ShippingDialog::Instance(), nullptr);
  Step(20);
  driver.Tap(qmtest::UIDriver::CenterOf(ShippingDialog::Instance()->View()->collectButton->gameObject()));
  ASSERT_TRUE(StepUntil([] { return ShippingDialog::Instance() == nullptr; }));
  // Another list's popup opens before the second order's turn and is still open when it comes.
  EventManager::GlobalSend(SceneEvents::OpenShippingDialog::Create({MissedOrder("other", "com.quillmoor.coins4")}));
  ShippingDialog* other = ShippingDialog::Instance();
  ASSERT_NE(other, nullptr);
  // Three seconds cover the second order's turn, which comes about a second after the first popup
  // is collected.
  StepSeconds(3);
  EXPECT_EQ(ShippingDialog::Instance(), other);
  driver.Tap(qmtest::UIDriver::CenterOf(other->View()->collectButton->gameObject()));
  StepSeconds(4);
  // Nobody asked again: the second order is still the order server's to report.
  EXPECT_EQ(ShippingDialog::Instance(), nullptr);
  // 200 each from "first" and "other". Had "waits" been delivered, its 700 would show here as
  // well.
  EXPECT_EQ(User().Coin(), coins + 400);
  EXPECT_FALSE(User().HasShippedOrder("waits"));
}

TEST_F(ShopDialogTest, AnOrderTheServerReportsDeliveredIsNotHandedOutAgainFromAnOlderList) {
  PaidOrderOnServer("stale", "com.quillmoor.coins4");
  Order stale;
  stale.orderId = "stale";
  stale.prodId = "com.quillmoor.coins4";
  const int coins = User().Coin();
  pay->CheckReplenishment();
  ASSERT_TRUE(StepUntil([] { return ShippingDialog::Instance() != nullptr; }));
  Step(20);
  driver.Tap(qmtest::UIDriver::CenterOf(ShippingDialog::Instance()->View()->collectButton->gameObject()));
  EXPECT_EQ(User().Coin(), coins + 200);
  ASSERT_TRUE(StepUntil([&] { return ServerOrderState("stale") == 1; }));
  Step(120);
  // The next check hears it is delivered and drops the local record.
  pay->CheckReplenishment();
  Settle();
  // With the local record gone, what refuses the order below cannot be that record.
  EXPECT_FALSE(User().HasShippedOrder("stale"));

  // A list read before the delivery, still being worked through, offers it again: nothing is paid.
  EventManager::GlobalSend(SceneEvents::OpenShippingDialog::Create({stale}));
  Step(60);
  EXPECT_EQ(ShippingDialog::Instance(), nullptr);
  bool granted = false;
  // Called directly, past the popup, DeliverOrder itself returns false and does not run the grant
  // callback.
  EXPECT_FALSE(pay->DeliverOrder(stale, [&granted] { granted = true; }));
  EXPECT_FALSE(granted);
  EXPECT_EQ(User().Coin(), coins + 200);
}

TEST_F(ShopDialogTest, AnOrderReportedTwiceIsDeliveredOnceAndAnUnknownProductIsSkipped) {
  const int coins = User().Coin();
  // Two checks whose replies land apart: the same order in both, and twice in the first.
  EventManager::GlobalSend(SceneEvents::OpenShippingDialog::Create(
      {MissedOrder("twice", "com.quillmoor.coins4"), MissedOrder("twice", "com.quillmoor.coins4"),
       MissedOrder("unknown", "com.quillmoor.nothing"), MissedOrder("after", "com.quillmoor.coins5")}));
  ASSERT_NE(ShippingDialog::Instance(), nullptr);
  Step(20);
  driver.Tap(qmtest::UIDriver::CenterOf(ShippingDialog::Instance()->View()->collectButton->gameObject()));
  EXPECT_EQ(User().Coin(), coins + 200);
  // Waiting first for no popup and then for a popup keeps the second wait from finding the one
  // just collected. The repeated order and the unknown product are passed over in between.
  ASSERT_TRUE(StepUntil([] { return ShippingDialog::Instance() == nullptr; }));
  ASSERT_TRUE(StepUntil([] { return ShippingDialog::Instance() != nullptr; }));
  Step(20);
  EXPECT_EQ(TextOf(ShippingDialog::Instance()->View()->coinNum), "+700");
  driver.Tap(qmtest::UIDriver::CenterOf(ShippingDialog::Instance()->View()->collectButton->gameObject()));
  // 200 for the order reported twice and 700 for the one after it.
  EXPECT_EQ(User().Coin(), coins + 900);
  Step(120);
  EXPECT_EQ(ShippingDialog::Instance(), nullptr);
  EXPECT_TRUE(Logged("unknown product"));

  // The late reply of the second check: the recorded order opens nothing and pays nothing.
  EventManager::GlobalSend(SceneEvents::OpenShippingDialog::Create({MissedOrder("twice", "com.quillmoor.coins4")}));
  Step(60);
  EXPECT_EQ(ShippingDialog::Instance(), nullptr);
  EXPECT_EQ(User().Coin(), coins + 900);
}

// ---- auto-play ---------------------------------------------------------------------------------

// The automatic player buys as a player would: one coin pack a visit, paid through the desktop
// store and our server, delivered and saved, then back to the hall; a missed order's pop-up is
// collected.
TEST_F(ShopDialogTest, AutoPlayBuysOnePackAVisitLeavesForTheHallAndCollectsAMissedOrder) {
  int hallRequests = 0;
  recorder->GetEventComp()->Listen<SceneEvents::SwitchToGameHallDialog>(
      [&](const SceneEvents::SwitchToGameHallDialog&) { ++hallRequests; });
  auto payCalls = [] {
    const auto& calls = DesktopNativePlugin::Get().Calls();
    return std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c.method == "Pay"; });
  };
  MainShopDialog* shop = OpenShop();
  ASSERT_NE(shop, nullptr);
  const int before = User().Coin();
  // The first step buys without a sheet to tap, as SetOnScreen is not called in this test.
  shop->DoAIStep({});
  EXPECT_EQ(payCalls(), 1);
  // Asked again while the purchase runs, it neither buys again nor leaves.
  shop->DoAIStep({});
  EXPECT_EQ(payCalls(), 1);
  ASSERT_TRUE(StepUntil([&] { return User().Coin() != before; }));
  Settle();
  const std::string orderId = pay->CpOrderId();
  // Only a gain is checked, so the test does not depend on which pack the auto-play picks.
  EXPECT_GT(User().Coin(), before);
  EXPECT_TRUE(SavedUser()->HasShippedOrder(orderId));
  ASSERT_TRUE(StepUntil([&] { return ServerOrderState(orderId) == 1; }));
  // Delivery alone does not leave the shop; the next step does, as this visit's one purchase is
  // done.
  EXPECT_EQ(hallRequests, 0);
  shop->DoAIStep({});
  EXPECT_EQ(hallRequests, 1);
  EXPECT_EQ(payCalls(), 1);

  // This order is added while the game runs, and CheckReplenishment finds it without a restart.
  PaidOrderOnServer("missed-auto", "com.quillmoor.coins4");
  const int coins = User().Coin();
  pay->CheckReplenishment();
  ASSERT_TRUE(StepUntil([] { return ShippingDialog::Instance() != nullptr; }));
  Step(20);
  ShippingDialog::Instance()->DoAIStep({});
  EXPECT_EQ(User().Coin(), coins + 200);
  EXPECT_TRUE(SavedUser()->HasShippedOrder("missed-auto"));
  ASSERT_TRUE(StepUntil([&] { return ServerOrderState("missed-auto") == 1; }));
}

}  // namespace
