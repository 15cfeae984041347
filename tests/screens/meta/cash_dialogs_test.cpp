/*
 * Drives the cash balance, cash reward and PayPal chooser pop-ups as a player would and checks
 * their figures, their routes and the moment they report back. The fixture loads a two-row reward
 * table and records the navigation events that the pop-ups send, so a test can tell which route
 * was taken. A test sets the cleared level first, opens a dialog, reads its view and then taps;
 * stepping or settling must come between an action and the check of its result. Two further tests
 * measure drawn text and icons against their panel, and one of them also covers the info tab and
 * the cash-out form.
 */
#include "screens/meta/cash_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/scene_events.h"
#include "core/ui_events.h"
#include "data/puzzle_record.h"
#include "data/tables/table_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "meta_fixture.h"
#include "runtime/hb_manager.h"
#include "screens/meta/cash_out_dialog.h"
#include "screens/meta/main_info_dialog.h"
#include "support/screen_checks.h"

namespace {

// The three cash pop-ups over a cash curve of $15 at 5 cleared levels and $20 (the threshold) at 10.
class CashDialogsTest : public qmtest::ProfileAndCashTest {
 protected:
  CashDialogsTest() {
    // In these rows the second column is the cleared level and the seventh the amount in cents: 5
    // levels give 1500, shown as "15.00", and 10 give 2000. The refresh below follows the load so
    // that the manager works from these rows.
    EXPECT_TRUE(TableManager::Instance()
                    .LoadOneTable("hb_reward", "1\t5\t0\t0\t-1\t0\t1500\t0\n2\t10\t0\t0\t-1\t0\t2000\t0\n")
                    .ok);
    HBManager::Instance()->RefreshHbCfg();
    auto* events = probe->GetComponent<GameEventComponent>();
    // The listeners note requests to open something, so a refused route shows as an unchanged list
    // or count.
    events->Listen<SceneEvents::OpenCashOutDialog>(
        [this](const SceneEvents::OpenCashOutDialog& e) { forms.push_back(e.type); });
    events->Listen<SceneEvents::OpenPaypalCashTipsDialog>(
        [this](const SceneEvents::OpenPaypalCashTipsDialog&) { ++choosers; });
    events->Listen<SceneEvents::OpenCommonRuleDialog>(
        [this](const SceneEvents::OpenCommonRuleDialog& e) { rules.push_back(e.content); });
  }
  // A null reference counts as not shown, and so does an object whose parent is inactive.
  static bool On(const engine::Ref<engine::GameObject>& go) { return go && go->activeInHierarchy(); }
  void Cleared(int level) { data->GetPuzzleRecord(PuzzleType::MainStack)->SetMaxClearLevel(level); }
  // Builds the expected text through the same translation table as the game, so these checks do
  // not depend on the wording.
  static std::string Format(const char* key, int n) {
    return LocalizationManager::Instance()->TranslateFormat(key, {n});
  }

  // Types of the requested cash-out forms in the order they were sent; the gift card route sends
  // 1.
  std::vector<int> forms;
  int choosers = 0;
  std::vector<std::string> rules;
};

TEST_F(CashDialogsTest, TheBalancePopupShowsTheBalanceAndLevelsLeftAndGatesItsRoutes) {
  Cleared(5);
  auto* d = Open<CashBalanceDialog>(CashBalanceDialog::TEMPLATE_NAME, *SceneEvents::OpenCashBalanceDialog::Create());
  ASSERT_NE(d, nullptr);
  CashBalanceView* v = d->View();
  EXPECT_EQ(v->balanceText->text(), "15.00");
  EXPECT_TRUE(On(v->balanceRoot));
  EXPECT_FALSE(On(v->waitingGo));
  EXPECT_FALSE(On(v->amazonEffect));
  // The next step of the curve is at 10 levels and 5 are cleared, so 10 - 5 = 5 are left.
  EXPECT_EQ(v->moreLevelText->text(), Format("TID_CODE_ROUND_TO_CASH_OUT", 5));
  EXPECT_EQ(v->desText->text(), "Reach $20 to cash out.");

  // Below the threshold both routes only prompt.
  Tap(v->cashOutWithAmazonButton.Get());
  Tap(v->cashOutWithPaypalButton.Get());
  EXPECT_EQ(prompts, (std::vector<std::string>{"Reach $20 to cash out.", "Reach $20 to cash out."}));
  EXPECT_TRUE(forms.empty());
  EXPECT_EQ(choosers, 0);
  Tap(v->ruleButton.Get());
  ASSERT_EQ(rules.size(), 1u);
  // The rule text takes the threshold in whole dollars, not in cents.
  EXPECT_EQ(rules[0], Format("TID_CODE_GP_CASH_RULE_TEXT", 20));

  // A cash-out elsewhere (or more levels) asks again: at the threshold the routes open, and past
  // the curve's end there is no levels-left line.
  Cleared(10);
  EventManager::GlobalSend(UIEvents::UpdateBalanceUI::Create());
  Step();
  EXPECT_EQ(v->balanceText->text(), "20.00");
  EXPECT_TRUE(On(v->amazonEffect));
  Tap(v->cashOutWithAmazonButton.Get());
  Tap(v->cashOutWithPaypalButton.Get());
  // The Amazon tap asked for one form and the PayPal tap for one chooser. The prompt count is
  // still the 2 from below the threshold, so neither route was refused this time.
  EXPECT_EQ(forms, std::vector<int>{1});
  EXPECT_EQ(choosers, 1);
  EXPECT_EQ(prompts.size(), 2u);

  // The raw pointer must not be used once the dialog is gone; the reference can still be tested
  // and turns false then.
  engine::Ref<CashBalanceDialog> open(d);
  Tap(v->closeButton.Get());
  Settle();
  EXPECT_FALSE(open);
}

TEST_F(CashDialogsTest, TheRewardPopupShowsWhatWasEarnedAndTellsItsCallerOnlyOnceItHasGone) {
  Cleared(5);
  // Must run before the level is raised: it marks the first $15 as seen, so the first pop-up
  // reports 20.00 - 15.00 = 5.00 as newly earned.
  runtime->GetBalance(nullptr);  // $15 already seen
  Cleared(10);
  // One way of leaving the pop-up, with a name that tells failures in the shared loop apart.
  struct Exit {
    const char* what;
    std::function<void(CashRewardDialog*)> leave;
  };
  const Exit exits[] = {
      {"close button", [this](CashRewardDialog* d) { Tap(d->View()->closeButton.Get()); }},
      {"back key", [this](CashRewardDialog*) { driver.PressBack(); }},
      {"auto-play step", [](CashRewardDialog* d) { d->DoAIStep("any"); }},
  };
  bool first = true;
  for (const Exit& exit : exits) {
    // A list rather than a flag, so a second call would show. The callback holds it by reference,
    // so the pop-up has to be gone before this round of the loop ends.
    std::vector<bool> closed;
    auto* d = Open<CashRewardDialog>(
        CashRewardDialog::TEMPLATE_NAME,
        *SceneEvents::OpenCashRewardDialog::Create([&closed](bool shown) { closed.push_back(shown); }));
    ASSERT_NE(d, nullptr) << exit.what;
    CashRewardView* v = d->View();
    // The $5 step is told once; a later pop-up shows the balance with nothing newly earned.
    EXPECT_EQ(v->cashText->text(), first ? "5.00" : "0.00") << exit.what;
    EXPECT_EQ(v->balanceText->text(), "Balance: $20.00") << exit.what;
    EXPECT_TRUE(On(v->rewardGo));
    EXPECT_TRUE(On(v->cashEffect));
    // The pop-up refuses to close by its mask, which leaves it open for the exit tried below.
    EXPECT_FALSE(d->CloseByMask());
    first = false;

    engine::Ref<CashRewardDialog> open(d);
    // No frame is stepped by the test between leaving and the next check, so a callback run
    // directly from the exit would be caught.
    exit.leave(d);
    EXPECT_TRUE(closed.empty()) << exit.what << ": told before the pop-up had gone";
    Settle();
    EXPECT_FALSE(open) << exit.what;
    EXPECT_EQ(closed, std::vector<bool>{true}) << exit.what;
  }
}

// "+$" and the amount are one figure in the middle of the panel, short amounts or long (the longest
// shrunk to the row).
TEST_F(CashDialogsTest, TheRewardFigureIsCentredInItsPanel) {
  Cleared(5);
  auto* d = Open<CashRewardDialog>(CashRewardDialog::TEMPLATE_NAME,
                                   *SceneEvents::OpenCashRewardDialog::Create([](bool) {}));
  ASSERT_NE(d, nullptr);
  CashRewardView* v = d->View();
  engine::GameObject* panel = d->gameObject()->FindChild("Panel");
  ASSERT_NE(panel, nullptr);
  auto* plus = v->rewardGo->transform()->Find("Plus")->gameObject()->GetComponent<engine::Text>();
  ASSERT_NE(plus, nullptr);
  // Read once, since the changing amounts are judged against one and the same panel.
  const engine::Rect box = panel->transformAs<engine::RectTransform>()->worldRect();
  // The longest is 2147483647 cents, the largest value of a 32-bit signed integer.
  for (const char* amount : {"1.20", "0.05", "15.00", "1,234.56", "21,474,836.47"}) {
    SCOPED_TRACE(amount);
    v->cashText->SetText(amount);
    // The new text needs a frame to be laid out before its ink is measured.
    Step();
    const auto sign = qmtest::InkBox(*plus), figure = qmtest::InkBox(*v->cashText);
    ASSERT_TRUE(sign && figure);
    const float left = sign->xMin(), right = figure->xMax();
    EXPECT_LT(sign->xMax(), figure->xMin() + 1.0f) << "the sign stands before the amount";
    // The middle is taken from the left edge of the sign to the right edge of the amount, so
    // neither part is centred alone. In a panel 500 wide it may be off by 10, and the gap checked
    // next must stay under 25.
    EXPECT_NEAR((left + right) * 0.5f, box.center().x, box.width * 0.02f)
        << "figure " << left << ".." << right << " in panel " << box.xMin() << ".." << box.xMax();
    EXPECT_LT(figure->xMin() - sign->xMax(), box.width * 0.05f) << "sign and amount read as one";
    EXPECT_GT(left, box.xMin()) << "inside the panel";
    EXPECT_LT(right, box.xMax()) << "inside the panel";
  }
}

// The cash icon and the balance are one figure in the middle of their panel, in each place that
// shows the balance, from nothing to the largest balance (shrunk to its row).
TEST_F(CashDialogsTest, EveryBalanceFigureIsCentredInItsPanel) {
  Cleared(5);
  // A screen that shows the balance. The opener returns null when its dialog did not open, which
  // the loop checks before using the label.
  struct Place {
    const char* name;
    std::function<engine::Text*()> open;  // the balance's label, its panel the nearest "Panel" or "Cash"
  };
  const Place places[] = {
      {"cash balance pop-up",
       [this]() -> engine::Text* {
         auto* d =
             Open<CashBalanceDialog>(CashBalanceDialog::TEMPLATE_NAME, *SceneEvents::OpenCashBalanceDialog::Create());
         return d ? d->View()->balanceText.Get() : nullptr;
       }},
      {"info tab's cash panel",
       [this]() -> engine::Text* {
         auto* d = Open<MainInfoDialog>(MainInfoDialog::TEMPLATE_NAME,
                                        *SceneEvents::SwitchToMainInfoDialog::Create(ShiftDir::None));
         return d ? d->View()->balanceText.Get() : nullptr;
       }},
      {"cash-out form",
       [this]() -> engine::Text* {
         auto* d = Open<CashOutDialog>(CashOutDialog::TEMPLATE_NAME, *SceneEvents::OpenCashOutDialog::Create(1));
         return d ? d->View()->balanceText.Get() : nullptr;
       }},
  };
  for (const Place& place : places) {
    SCOPED_TRACE(place.name);
    engine::Text* amount = place.open();
    ASSERT_NE(amount, nullptr);
    // The label and its icon are siblings under one figure object, and the figure sits directly in
    // the panel. The name check below makes sure that the box measured is really that panel.
    engine::GameObject* figure = amount->gameObject()->parent();
    engine::GameObject* panel = figure->parent();
    ASSERT_TRUE(panel->name() == "Panel" || panel->name() == "Cash") << panel->name();
    engine::Transform* iconAt = figure->transform()->Find("Icon");
    ASSERT_NE(iconAt, nullptr);
    auto* icon = iconAt->gameObject()->GetComponent<engine::Image>();
    ASSERT_NE(icon, nullptr);
    const engine::Rect box = panel->transformAs<engine::RectTransform>()->worldRect();
    for (const char* text : {"0.00", "5.00", "15.00", "1,234.56", "21,474,836.47"}) {
      SCOPED_TRACE(text);
      amount->SetText(text);
      Step();
      // Measured anew for each text: in a centred pair a wider amount pushes the icon to the left.
      const engine::Rect mark = qmtest::PictureBox(*icon);
      const auto ink = qmtest::InkBox(*amount);
      ASSERT_TRUE(ink);
      const float left = mark.xMin(), right = ink->xMax();
      EXPECT_LT(mark.xMax(), ink->xMin() + 1.0f) << "the icon stands before the amount";
      EXPECT_NEAR((left + right) * 0.5f, box.center().x, box.width * 0.02f)
          << "figure " << left << ".." << right << " in panel " << box.xMin() << ".." << box.xMax();
      EXPECT_LT(ink->xMin() - mark.xMax(), box.width * 0.05f) << "icon and amount read as one";
      EXPECT_GT(left, box.xMin()) << "inside the panel";
      EXPECT_LT(right, box.xMax()) << "inside the panel";
    }
  }
}

TEST_F(CashDialogsTest, TheChooserKeepsItsPlaceWhenPaypalIsOffThenRunsTheGiftCardRouteOnceClosed) {
  // Counts of the two callbacks handed to the chooser, the Amazon one first.
  int amazon = 0, paypal = 0;
  auto* d = Open<PaypalCashTipsDialog>(
      PaypalCashTipsDialog::TEMPLATE_NAME,
      *SceneEvents::OpenPaypalCashTipsDialog::Create([&amazon] { ++amazon; }, [&paypal] { ++paypal; }));
  ASSERT_NE(d, nullptr);
  engine::Ref<PaypalCashTipsDialog> open(d);
  Tap(d->View()->cashWithPaypalBtn.Get());
  // Settling before the check gives a wrongly started close the time to finish and be noticed.
  Settle();
  EXPECT_TRUE(open) << "PayPal is not offered: the chooser stays";
  EXPECT_EQ(prompts, std::vector<std::string>{Tr("TID_CODE_CASHOUT_UNAVAILABLE")});
  EXPECT_EQ(paypal, 0);

  Tap(d->View()->cashWithAmazonBtn.Get());
  EXPECT_EQ(amazon, 0) << "the route waits for the chooser to close";
  Settle();
  EXPECT_FALSE(open);
  // Exactly one run, after the chooser has gone; the tap itself left the count at 0.
  EXPECT_EQ(amazon, 1);
}

}  // namespace
