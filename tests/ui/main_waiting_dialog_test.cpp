/*
 * Checks the waiting overlay, one dialog that is reused and stays up while more shows than hides
 * have been counted. ShowWaiting raises the count and applies its message, spinner and close
 * settings to that dialog; HideWaiting lowers the count. A forced hide, the close button and a
 * timeout bring it to 0 at once. The count is static, so the fixture resets it before each test.
 */
#include "ui/main_waiting_dialog.h"

#include <gtest/gtest.h>

#include "core/ui_manager.h"
#include "data/localization_manager.h"
#include "data/tables/table_manager.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "support/core_scene_test.h"
#include "support/ui_driver.h"
#include "ui/ui_dialogs.h"

namespace {

class MainWaitingDialogTest : public qmtest::CoreSceneTest {
 protected:
  MainWaitingDialogTest() {
    UIDialogs::Register();
    EXPECT_TRUE(
        tables_.LoadOneTable("string", "TID_LANGUAGE_AVAILABLE\tswitch\t1\t1\nTID_WAIT\twait\tPlease wait\t请稍候\n")
            .ok);
    LocalizationManager* m = LocalizationManager::Instance();
    m->SetStringTable(&tables_.GetString());
    m->Init();
    Step(3);
    UIManager::Instance();
    MainWaitingDialog::HideWaiting(true);  // the count is kept for the run
  }

  // There may be no dialog yet, which counts as not shown.
  static bool Shown() {
    MainWaitingDialog* d = MainWaitingDialog::CurrentDialog();
    return d && d->gameObject()->activeInHierarchy();
  }

  TableManager tables_;
  qmtest::UIDriver driver_{[this] { Step(); }};
};

TEST_F(MainWaitingDialogTest, ShowsAndHidesAreCounted) {
  MainWaitingDialog* first = MainWaitingDialog::ShowWaiting();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->SortingOrder(), MainWaitingDialog::SORTING_ORDER);
  EXPECT_EQ(MainWaitingDialog::ShowWaiting(), first);  // loaded once, reused
  // Two shows were counted, so this hide leaves one and the overlay stays up.
  MainWaitingDialog::HideWaiting();
  EXPECT_TRUE(Shown());
  MainWaitingDialog::HideWaiting();
  EXPECT_FALSE(Shown());

  // A hide without a show takes the count to 0, not below.
  MainWaitingDialog::HideWaiting();
  EXPECT_EQ(MainWaitingDialog::WaitingDepth(), 0);
  MainWaitingDialog::ShowWaiting();
  MainWaitingDialog::ShowWaiting();
  MainWaitingDialog::ShowWaiting();
  // The forced hide takes the count from 3 to 0 in one call.
  MainWaitingDialog::HideWaiting(true);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(MainWaitingDialog::WaitingDepth(), 0);
}

TEST_F(MainWaitingDialogTest, MessageSpinnerAndCloseFollowEachShow) {
  MainWaitingDialog* d = MainWaitingDialog::ShowWaiting(true, "TID_WAIT", true);
  ASSERT_NE(d, nullptr);
  Step();
  EXPECT_TRUE(d->message->gameObject()->activeInHierarchy());
  EXPECT_EQ(d->message->text(), "Please wait");
  EXPECT_TRUE(d->anim->activeInHierarchy());
  EXPECT_TRUE(d->closeBtn->gameObject()->activeInHierarchy());
  // The overlay takes touches meant for what lies under it.
  EXPECT_FALSE(driver_.ListUnder({0, -600}).empty());

  // The settings of the latest show replace the earlier ones on the same dialog. The count is now
  // 2, so the tap on the close button below also proves that closing does not just take one off.
  MainWaitingDialog::ShowWaiting(false, "", true);
  EXPECT_FALSE(d->message->gameObject()->activeInHierarchy());
  EXPECT_FALSE(d->anim->activeInHierarchy());
  Step();
  // The close button closes the overlay whatever the count.
  driver_.Tap(qmtest::UIDriver::CenterOf(d->closeBtn->gameObject()));
  EXPECT_FALSE(Shown());
  EXPECT_EQ(MainWaitingDialog::WaitingDepth(), 0);

  // The dialog was hidden by the close button, not destroyed, so d is still valid here.
  MainWaitingDialog::ShowWaiting(true, "", false);
  EXPECT_FALSE(d->closeBtn->gameObject()->activeInHierarchy());
}

TEST_F(MainWaitingDialogTest, TimeOutHidesAndAShowCancelsIt) {
  MainWaitingDialog* d = MainWaitingDialog::ShowWaiting();
  ASSERT_NE(d, nullptr);
  int timeouts = 0;
  d->SetTimeout(2.0f, [&] { ++timeouts; });
  MainWaitingDialog::ShowWaiting();  // cancels it
  // Runs past the 2 s of the cancelled timeout, which must neither hide the overlay nor call its
  // action.
  StepSeconds(3);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(timeouts, 0);
  // Two shows are open at this point, so a timeout that took off only one would leave the overlay
  // up.
  d->SetTimeout(2.0f, [&] { ++timeouts; });
  StepSeconds(2.1);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(timeouts, 1);
  EXPECT_EQ(MainWaitingDialog::WaitingDepth(), 0);
}

TEST_F(MainWaitingDialogTest, AMissingTemplateLeavesTheCallerWithoutAnOverlay) {
  engine::Resources::UnregisterTemplate(MainWaitingDialog::PATH);
  EXPECT_EQ(MainWaitingDialog::ShowWaiting(), nullptr);
  // A caller still makes the hide that pairs with its failed show, and the count must end at 0.
  MainWaitingDialog::HideWaiting();
  EXPECT_EQ(MainWaitingDialog::WaitingDepth(), 0);
  // Puts back the template removed above, since the fixture does not do so when it ends.
  UIDialogs::Register();
}

}  // namespace
