/*
 * Checks the cash-out path from the address rule through the threshold routes and the form to the
 * list of past transactions. The address rule and the routes are called directly, while the form
 * and the list are opened as dialogs and read through their views. The form test sets the balance
 * by hand in place of an awaited answer, then moves from a bad address to an uncovered amount to a
 * covered one, each step building on the state left by the one before. The list tests add their
 * records before opening the dialog.
 */
#include "screens/meta/cash_out_dialog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/scene_events.h"
#include "data/user_data.h"
#include "engine/ui/button.h"
#include "engine/ui/input.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "screens/meta/cash_routes.h"
#include "meta_fixture.h"

namespace {

TEST(CashOutEmailRule, AcceptsWhatTheRuleSaysAndNothingElse) {
  struct Case {
    const char* text;
    bool valid;
  };
  // Most entries differ from a valid address in one point, so a failure names the part of the rule
  // that broke.
  const Case cases[] = {
      {"ann@example.com", true},
      {"  ann@example.com \t", true},    // surrounding white space is allowed
      {"a_b-c@mail.example.org", true},  // '_' and '-' before the at sign
      {"ann.lee@example.com", true},
      {"ann@example.c", false},         // last label of 1
      {"ann@example.co", true},         // 2
      {"ann@example.abcde", true},      // 5
      {"ann@example.abcdef", false},    // 6
      {"ann+tag@example.com", false},   // '+'
      {".ann@example.com", false},      // starts with a dot
      {"ann..lee@example.com", false},  // two dots in a row
      {"ann.le-e@example.com", false},  // a hyphen after the first label
      {"ann@@example.com", false},
      {"ann@example", false},  // no dot in the domain
      {"ann @example.com", false},
      {"ann@exa-mple.com", false},          // '\w' only in the domain
      {"\xc3\xa9mile@example.com", false},  // word characters are ASCII
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CashOutDialog::IsValidEmail(c.text), c.valid) << "\"" << c.text << "\"";

  // A long paste is refused at once, without recursion, however it is shaped.
  EXPECT_FALSE(CashOutDialog::IsValidEmail(std::string(10000, 'a') + "@example.com"));
  // The same length test with the long run in the domain instead of before the at sign.
  EXPECT_FALSE(CashOutDialog::IsValidEmail("a@" + std::string(10000, 'b') + ".com"));
  std::string dots;
  // Ten thousand characters again, but as 5000 short labels instead of one long one.
  for (int i = 0; i < 5000; ++i) dots += "a.";
  EXPECT_FALSE(CashOutDialog::IsValidEmail(dots + "@x.com"));
  // The same shape as the first refused address above, so length alone separates the two.
  const std::string longest = std::string(240, 'a') + "@example.com";  // 252 characters
  EXPECT_TRUE(CashOutDialog::IsValidEmail(longest));
}

// Records the events that the routes send, so they can be tested without a dialog that calls them.
class CashRoutesTest : public qmtest::ProfileAndCashTest {
 protected:
  CashRoutesTest() {
    auto* events = probe->GetComponent<GameEventComponent>();
    events->Listen<SceneEvents::OpenCashOutDialog>(
        [this](const SceneEvents::OpenCashOutDialog& e) { forms.push_back(e.type); });
    events->Listen<SceneEvents::OpenPaypalCashTipsDialog>(
        [this](const SceneEvents::OpenPaypalCashTipsDialog&) { ++choosers; });
  }
  std::vector<int> forms;
  int choosers = 0;
};

TEST_F(CashRoutesTest, TheThresholdGatesBothRoutes) {
  // One cent below the limit, the nearest balance that must still be refused. The first argument
  // says whether the balance is still being fetched.
  CashRoutes::GiftCard(false, kLimitCent - 1);
  CashRoutes::Paypal(false, kLimitCent - 1, nullptr, nullptr);
  ASSERT_EQ(prompts.size(), 2u);
  EXPECT_EQ(prompts[0], "Reach $20 to cash out.");
  EXPECT_TRUE(forms.empty());
  EXPECT_EQ(choosers, 0);

  // The prompt count checked at the end of the test is still 2, so this call does not prompt
  // either.
  CashRoutes::GiftCard(true, kLimitCent);  // a balance still on its way: nothing at all
  EXPECT_TRUE(forms.empty());

  CashRoutes::GiftCard(false, kLimitCent);
  CashRoutes::Paypal(false, kLimitCent, nullptr, nullptr);
  CashRoutes::GoPaypal(kLimitCent);
  // The gift card route asks for form 1 and GoPaypal for form 0. The Paypal route in between asks
  // for the chooser instead, which is why there are two forms and one chooser.
  EXPECT_EQ(forms, (std::vector<int>{1, 0}));
  EXPECT_EQ(choosers, 1);
  EXPECT_EQ(prompts.size(), 2u);
  // The last two digits are the cents and the rest is grouped in thousands: 205050 becomes 2,050
  // and 50.
  EXPECT_EQ(CashRoutes::FormatCents(205050), "2,050.50");
}

}  // namespace

namespace {

class CashOutFormTest : public qmtest::ProfileAndCashTest {};

TEST_F(CashOutFormTest, TheFormRefusesWhatTheBalanceDoesNotCoverAndABadAddress) {
  auto* form = Open<CashOutDialog>(CashOutDialog::TEMPLATE_NAME, *SceneEvents::OpenCashOutDialog::Create(1));
  ASSERT_NE(form, nullptr);
  CashOutView* v = form->View();
  // Index 2 is the third amount, the one that amount3Button selects below.
  EXPECT_EQ(v->onAmonutTexts[2]->text(), "$ 60");
  EXPECT_FALSE(v->cashoutWithPaypalButton->gameObject()->activeSelf());  // opened for the gift card
  Tap(v->paypalModeButton.Get());
  EXPECT_EQ(form->mode, CashOutDialog::CashMode::Amazon);  // and it cannot switch to PayPal

  // The balance as its answer would set it: $40.
  form->balance = 4000;
  // The flag stands for an answer still awaited, so it is cleared together with setting the
  // balance.
  form->refreshing = false;
  // $60 is more than the $40 balance and no address has been typed. The prompt is about the
  // address, so that is judged before the amount.
  Tap(v->amount3Button.Get());
  Tap(v->cashoutWithAmazonButton.Get());
  EXPECT_EQ(prompts.back(), Tr("TID_CODE_INVALID_EMAIL"));

  Tap(v->emailInputField.Get());
  driver.TypeText("  ann@example.com ");
  // Return ends the editing; the queued key takes effect in the next step, and the address is
  // checked after it.
  engine::Input::QueueKeyDown(engine::KeyCode::Return);
  Step();
  EXPECT_TRUE(form->emailValid);
  EXPECT_EQ(runtime->GetUserData().LastCashOutEmail(), "  ann@example.com ");  // stored as typed
  Tap(v->cashoutWithAmazonButton.Get());
  // With a valid address the amount is judged next: 60 against 40. Looking for the number alone
  // leaves the wording free.
  EXPECT_NE(prompts.back().find("60"), std::string::npos) << prompts.back();

  // $40 is covered: the request goes (and fails here, logged out), the form stays usable.
  const std::size_t before = prompts.size();
  Tap(v->amount2Button.Get());
  Tap(v->cashoutWithAmazonButton.Get());
  // Gives the request time to fail, so a late prompt or a form left locked would be seen.
  StepSeconds(1.0);
  EXPECT_EQ(prompts.size(), before);
  EXPECT_TRUE(form->IsTouchEnabled());
}

}  // namespace

namespace {

class TransactionRecordDialogTest : public qmtest::ProfileAndCashTest {
 protected:
  // Times are offsets from a fixed moment, so the order of records does not depend on the clock.
  static UserData::DateTime At(int seconds) { return UserData::DateTime(std::chrono::seconds(1700000000 + seconds)); }
};

TEST_F(TransactionRecordDialogTest, EachRecordIsACopyOfTheHiddenRowOldestFirst) {
  // The later record is added first and has the lower id, so the expected order can come from the
  // times alone, not from insertion or id.
  data->AddTransactionRecord("0", 1, 150, "", "gift@example.com", At(60), TransactionRecord::Success);
  data->AddTransactionRecord("1", 0, 2500, "pal@example.com", "", At(0), TransactionRecord::Processing);
  auto* dialog = Open<TransactionRecordDialog>(TransactionRecordDialog::TEMPLATE_NAME,
                                               *SceneEvents::OpenTransactionRecordDialog::Create());
  ASSERT_NE(dialog, nullptr);
  TransactionRecordItem* tmpl = dialog->View()->recordTemp.Get();
  ASSERT_NE(tmpl, nullptr);
  engine::Transform* list = tmpl->transform()->parent();
  // The hidden template plus one copy for each of the two records. The template stays at index 0,
  // so row i is child i + 1.
  ASSERT_EQ(list->childCount(), 3);
  EXPECT_EQ(list->GetChild(0), tmpl->transform());
  EXPECT_FALSE(tmpl->gameObject()->activeSelf());
  // The template's own label stays empty, so the rows were filled through their copies.
  EXPECT_EQ(tmpl->cashText->text(), "");

  struct Row {
    const char* cash;
    const char* email;
    bool paypalLine;
  };
  const Row rows[] = {{"+$25.00", "pal@example.com", true}, {"+$1.50", "gift@example.com", false}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    auto* item = list->GetChild(i + 1)->gameObject()->GetComponent<TransactionRecordItem>();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->gameObject()->activeInHierarchy());
    // A copy must refer to its own label; a reference still pointing at the template would fail
    // here.
    EXPECT_TRUE(item->cashText->transform()->IsChildOf(item->transform()));
    EXPECT_EQ(item->cashText->text(), rows[i].cash);
    EXPECT_NE(item->emailText->text().find(rows[i].email), std::string::npos) << item->emailText->text();
    // One of the two lines is on, by type: PayPal for the $25.00 row, Amazon for the $1.50 row.
    EXPECT_EQ(item->splitLine4Paypal->activeSelf(), rows[i].paypalLine);
    EXPECT_EQ(item->splitLine4Amazon->activeSelf(), !rows[i].paypalLine);
    EXPECT_TRUE(item->splitLine4Amazon->transform()->IsChildOf(item->transform()));
  }
}

// A history longer than its view moves under the mouse wheel, and stops at its top.
TEST_F(TransactionRecordDialogTest, ALongHistoryScrollsUnderTheWheel) {
  for (int i = 0; i < 20; ++i) {
    data->AddTransactionRecord(std::to_string(i), 1, 100 + i, "", "gift@example.com", At(i), TransactionRecord::Success);
  }
  auto* dialog = Open<TransactionRecordDialog>(TransactionRecordDialog::TEMPLATE_NAME,
                                               *SceneEvents::OpenTransactionRecordDialog::Create());
  ASSERT_NE(dialog, nullptr);
  // The rows need to be laid out before the resting position is read as the top.
  Step(2);
  auto* list = dialog->View()->content.Get();
  ASSERT_NE(list, nullptr);
  auto* scroll = list->transform()->parent()->GetComponent<engine::ScrollRect>();
  ASSERT_NE(scroll, nullptr);
  const float top = list->anchoredPosition().y;
  const engine::Vector2 middle = qmtest::UIDriver::CenterOf(scroll->gameObject());
  driver.Wheel(middle, {0, -2});
  EXPECT_GT(list->anchoredPosition().y, top + 100);
  // One notch more than the 2 scrolled before, so landing exactly on the start shows that the list
  // stops there.
  driver.Wheel(middle, {0, 3});
  EXPECT_FLOAT_EQ(list->anchoredPosition().y, top);
}

}  // namespace
