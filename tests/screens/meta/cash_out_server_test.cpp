#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/scene_events.h"
#include "data/puzzle_record.h"
#include "engine/ui/button.h"
#include "engine/ui/input.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "runtime/hb_manager.h"
#include "screens/meta/cash_out_dialog.h"
#include "screens/meta/main_info_dialog.h"
#include "shop_fixture.h"
#include "support/source_files.h"

namespace {

// A cash-out from the form to our game server and back: the shipped cash curve (800 cleared levels
// have earned $20.06) on both sides, the progress saved to the server as the cloud save does.
class CashOutServerTest : public qmtest::ShopTest {
 protected:
  CashOutServerTest() {
    EXPECT_TRUE(TableManager::Instance().LoadOneTable("hb_reward", qmtest::ShippedTable("hb_reward")).ok);
    HBManager::Instance()->RefreshHbCfg();
    User().GetPuzzleRecord(PuzzleType::MainStack)->SetMaxClearLevel(800);
    auto& account = runtime->GetAccount();
    // The server takes no more progress than the account's age allows: let 800 levels' time pass.
    fx.now += 20 * 800;
    auto reply =
        fx.Post("update_base_game_data",
                {{"userId", account.UserId()},
                 {"clientId", "desktop"},
                 {"authorCode", account.AuthorCode()},
                 {"base_geme_data", {{"groupId", 0}, {"mainStackRecord", {{"level", 801}, {"maxClearLevel", 800}}}}}});
    EXPECT_EQ(reply["code"], 0) << fx.lastText;
  }
  template <class T>
  T* Top() {
    return dynamic_cast<T*>(ui->GetTop());
  }
  void Tap(const engine::Component* c) { driver.Tap(qmtest::UIDriver::CenterOf(c->gameObject())); }
};

TEST_F(CashOutServerTest, ARequestTheServerTakesIsRecordedConfirmedAndEndsOnTheInfoTab) {
  EventManager::GlobalSend(SceneEvents::OpenCashOutDialog::Create(1));
  Settle();
  CashOutDialog* form = Top<CashOutDialog>();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(StepUntil([&] { return !form->refreshing; }));
  EXPECT_EQ(form->balance, 2006);
  CashOutView* v = form->View();
  Tap(v->emailInputField.Get());
  driver.TypeText("ann@example.com");
  engine::Input::QueueKeyDown(engine::KeyCode::Return);
  Step();
  Tap(v->amount1Button.Get());
  Tap(v->cashoutWithAmazonButton.Get());

  // The server's list replaces the records: the new request, still processing.
  ASSERT_TRUE(StepUntil([&] { return Top<CashPopupDialog>() != nullptr; })) << fx.lastText;
  ASSERT_EQ(User().GetAllTransactionRecords().size(), 1u);
  const TransactionRecord& record = User().GetAllTransactionRecords().begin()->second;
  EXPECT_EQ(record.cashCent, 2000);
  EXPECT_EQ(record.cashoutType, 1);
  EXPECT_EQ(record.email4gift, "ann@example.com");
  EXPECT_EQ(record.state, TransactionRecord::Processing);
  EXPECT_EQ(User().CashoutCent(), 2000);
  EXPECT_NE(std::find(prompts.begin(), prompts.end(),
                      LocalizationManager::Instance()->Translate("TID_CODE_CASH_OUT_PROCESSING")),
            prompts.end());
  EXPECT_FALSE(form->IsTouchEnabled()) << "the form takes no second request";

  Settle();
  Tap(Top<CashPopupDialog>()->View()->gotButton.Get());
  Settle();
  MainInfoDialog* info = Top<MainInfoDialog>();
  ASSERT_NE(info, nullptr);
  ASSERT_TRUE(StepUntil([&] { return !info->refreshing; }));
  EXPECT_EQ(info->balance, 6);
  EXPECT_EQ(ui->DialogCount(), 1) << "the Info tab replaced the form and the pop-up";
}

}  // namespace
