/*
 * Draws the info tab, settings, cash-out form, cash-out history and avatar picker in a window and
 * checks that each picture holds enough colours to be a drawn screen. A test creates its shot
 * window first and is skipped without one; then it opens each dialog through its scene event and
 * takes the picture with Shot. The pictures prove that something was drawn, not that it looks
 * right.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "core/scene_events.h"
#include "data/tables/table_manager.h"
#include "data/user_data.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "screens/meta/cash_out_dialog.h"
#include "screens/meta/main_info_dialog.h"
#include "screens/meta/main_setting_dialog.h"
#include "screens/meta/profile_photo_dialog.h"
#include "meta_fixture.h"
#include "support/shot_window.h"
#include "support/source_files.h"

namespace {

class InfoSettingsCashWindowTest : public qmtest::ProfileAndCashTest {
 protected:
  // The window's frame, which must be a picture at all: many colours, not a blank window.
  void Shot(qmtest::ShotWindow& shots, const std::string& name) {
    qmtest::WindowCapture shot;
    // A failed capture ends Shot only; the test goes on to its next step.
    ASSERT_TRUE(shots.Take(name, shot));
    EXPECT_TRUE(qmtest::LooksDrawn(shot, 200)) << name;
  }
};

TEST_F(InfoSettingsCashWindowTest, InfoTabSettingsAndCashOutFormAreDrawn) {
  // Written to QM_SHOTS_DIR when that is set.
  qmtest::ShotWindow shots(qmtest::ShotWindow::FolderFromEnv("QM_SHOTS_DIR"), [this] { Step(2); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);

  auto* info =
      Open<MainInfoDialog>(MainInfoDialog::TEMPLATE_NAME, *SceneEvents::SwitchToMainInfoDialog::Create(ShiftDir::None));
  ASSERT_NE(info, nullptr);
  // The test sets no name or id, so the tab shows the values the fixture starts with.
  EXPECT_EQ(info->View()->nicknameText->text(), "Player");
  EXPECT_EQ(info->View()->userIdText->text(), "UID: -1");
  Shot(shots, "info_tab");

  auto* settings = Open<MainSettingDialog>(MainSettingDialog::TEMPLATE_NAME, *SceneEvents::OpenSettingDialog::Create());
  ASSERT_NE(settings, nullptr);
  Shot(shots, "settings");
  // Popped and given 30 frames, so the settings are not in the form's picture.
  UIManager::Instance()->PopDialog(settings);
  Step(30);

  auto* form = Open<CashOutDialog>(CashOutDialog::TEMPLATE_NAME, *SceneEvents::OpenCashOutDialog::Create(1));
  ASSERT_NE(form, nullptr);
  Shot(shots, "cash_out_form");
}

// Lists whose rows are copies of a hidden row: the cash-out history and the avatar grid.
TEST_F(InfoSettingsCashWindowTest, HistoryAndAvatarPickerAreDrawn) {
  qmtest::ShotWindow shots(qmtest::ShotWindow::FolderFromEnv("QM_SHOTS_DIR"), [this] { Step(2); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);

  // Minutes after one fixed moment, so the records get the same times in each run: at(90) is
  // 1700000000 + 5400 seconds.
  auto at = [](int minutes) { return UserData::DateTime(std::chrono::seconds(1700000000 + 60 * minutes)); };
  // The three records differ in their result, so the history draws a success, one in progress and
  // a failure.
  data->AddTransactionRecord("0", 0, 2500, "ann@example.com", "", at(0), TransactionRecord::Success);
  data->AddTransactionRecord("1", 1, 1000, "", "ann@example.com", at(90), TransactionRecord::Processing);
  data->AddTransactionRecord("2", 0, 500, "ann@example.com", "", at(200), TransactionRecord::Failed);
  auto* history = Open<TransactionRecordDialog>(TransactionRecordDialog::TEMPLATE_NAME,
                                                *SceneEvents::OpenTransactionRecordDialog::Create());
  ASSERT_NE(history, nullptr);
  Shot(shots, "cash_out_history");
  UIManager::Instance()->PopDialog(history);
  Step(30);

  // The picker's photos come from this table, so it is loaded before the dialog opens.
  ASSERT_TRUE(TableManager::Instance().LoadOneTable("avatar", qmtest::ShippedTable("avatar")).ok);
  auto* picker =
      Open<ProfilePhotoDialog>(ProfilePhotoDialog::TEMPLATE_NAME, *SceneEvents::OpenProfilePhotoDialog::Create());
  ASSERT_NE(picker, nullptr);
  // The tap below uses the second photo, so the list needs at least two.
  ASSERT_GE(picker->Photos.size(), 2u);
  ASSERT_TRUE(Tap(picker->Photos[1]->GetComponent<engine::Button>()));
  Shot(shots, "avatar_picker");
}

}  // namespace
