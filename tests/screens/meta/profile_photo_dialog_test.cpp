/*
 * Opens the photo picker, taps two cells and confirms, then checks that the last choice reached
 * the player data. The fixture loads the shipped avatar table and counts the rows the dialog
 * should show, so the expected cell count follows the table rather than a fixed number.
 */
#include "screens/meta/profile_photo_dialog.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/scene_events.h"
#include "data/tables/table_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "meta_fixture.h"
#include "support/source_files.h"

namespace {

class ProfilePhotoDialogTest : public qmtest::ProfileAndCashTest {
 protected:
  ProfilePhotoDialogTest() {
    EXPECT_TRUE(TableManager::Instance().LoadOneTable("avatar", qmtest::ShippedTable("avatar")).ok);
    // Null rows and rows whose Order is 0 or below are not counted; the conditional binds before
    // +=, so a row adds 1 or 0.
    for (const auto& row : TableManager::Instance().GetAvatar().entries()) listed += row && row->Order() > 0 ? 1 : 0;
  }
  // Finds the mark by child position, so a cell must keep it at SELECTED_INDEX; with another child
  // order the checks would read a different object.
  static engine::GameObject* Mark(const engine::Ref<engine::GameObject>& cell) {
    return cell->transform()->GetChild(ProfilePhotoDialog::SELECTED_INDEX)->gameObject();
  }
  int listed = 0;
};

TEST_F(ProfilePhotoDialogTest, CellsAreCopiesOfTheHiddenCellAndATapMarksOnlyItsOwn) {
  auto* dialog =
      Open<ProfilePhotoDialog>(ProfilePhotoDialog::TEMPLATE_NAME, *SceneEvents::OpenProfilePhotoDialog::Create());
  ASSERT_NE(dialog, nullptr);
  ProfilePhotoView* v = dialog->View();
  // Cells 1 and 2 are tapped below, which needs at least three listed rows.
  ASSERT_GE(listed, 3);
  ASSERT_EQ(static_cast<int>(dialog->Photos.size()), listed);
  EXPECT_EQ(v->PhotosRoot->childCount(), listed + 1);  // the hidden cell stays in the grid
  EXPECT_FALSE(v->photoTemp->activeSelf());
  EXPECT_EQ(v->photoTemp->GetComponent<engine::Button>()->onClick().listenerCount(), 0);
  for (const auto& cell : dialog->Photos) {
    ASSERT_TRUE(cell);
    EXPECT_NE(cell.Get(), v->photoTemp.Get());
    EXPECT_TRUE(cell->activeInHierarchy());
    EXPECT_FALSE(Mark(cell)->activeSelf());
  }

  ASSERT_TRUE(Tap(dialog->Photos[1]->GetComponent<engine::Button>()));
  EXPECT_TRUE(Mark(dialog->Photos[1])->activeSelf());
  ASSERT_TRUE(Tap(dialog->Photos[2]->GetComponent<engine::Button>()));
  EXPECT_FALSE(Mark(dialog->Photos[1])->activeSelf());
  EXPECT_TRUE(Mark(dialog->Photos[2])->activeSelf());
  EXPECT_FALSE(v->photoTemp->transform()->GetChild(ProfilePhotoDialog::SELECTED_INDEX)->gameObject()->activeSelf());

  // The cell's object name is its avatar id in decimal, copied before the confirm tap so that the
  // comparison needs nothing from the dialog afterwards.
  const std::string chosen = dialog->Photos[2]->name();
  ASSERT_TRUE(Tap(v->confirmButton.Get()));
  EXPECT_EQ(std::to_string(data->AvatarId()), chosen);
  EXPECT_FALSE(data->IsDefaultAvater());
}

}  // namespace
