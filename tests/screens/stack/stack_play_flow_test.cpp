#include <gtest/gtest.h>

#include "core/user_data_events.h"
#include "data/user_data.h"
#include "runtime/scene_logic.h"
#include "runtime/user_data_logic.h"
#include "screens/stack/main_dialog.h"
#include "screens/stack/main_stack_map_dialog.h"
#include "screens/stack/main_stack_settlement_dialog.h"
#include "stack_screen_fixture.h"

namespace {

// The Stack screens through the real scene routing: the hall enters the current level, the map
// enters a chosen one, the level-clear screen continues to the next. The puzzle screen's part (its
// map button, the clear it records) is played by the requests it sends.
class StackPlayFlowTest : public qmtest::StackScreenTest {
 protected:
  StackPlayFlowTest() {
    runtime->AddLogic<SceneLogic>();
    runtime->AddLogic<UserDataLogic>();
    LoadLevels(20);
    SetEnergyMode(true);
    SetEnergy(5);
  }
  template <class T>
  T* Top() {
    return dynamic_cast<T*>(UIManager::Instance()->GetTop());
  }
};

TEST_F(StackPlayFlowTest, HallThenMapToLevelThreeThenClearToLevelFour) {
  SetProgress(3);
  EventManager::GlobalSend(SceneEvents::SwitchToGameHallDialog::Create(ShiftDir::None, false));
  Step(40);
  MainDialog* hall = Top<MainDialog>();
  ASSERT_NE(hall, nullptr);
  EXPECT_EQ(hall->View()->levelText->text(), "Level 3");

  // The hall enters level 3; from its puzzle screen the player opens the map.
  TapOn(hall->View()->levelButton.Get());
  Step(40);
  EXPECT_EQ(puzzleRequests, std::vector<int>{3});
  EXPECT_EQ(data->Energy(), 4);
  EventManager::GlobalSend(SceneEvents::SwitchToMapDialog::Create(PuzzleType::MainStack, 3));
  Step(40);
  MainStackMapDialog* map = Top<MainStackMapDialog>();
  ASSERT_NE(map, nullptr);

  // Level 3 again from the map: entered already, so no energy.
  engine::ListViewItem* chapter = map->View()->listView2->GetShownItem(0);
  ASSERT_NE(chapter, nullptr);
  MapLevelItem* three = chapter->gameObject()->GetComponent<MapChapterItem>()->levelItems[2].Get();
  ASSERT_EQ(three->GetLevel(), 3);
  TapOn(three->button.Get());
  Step(40);
  EXPECT_EQ(puzzleRequests, (std::vector<int>{3, 3}));
  EXPECT_EQ(data->Energy(), 4);

  // The puzzle screen records the clear and asks for the level-clear screen.
  const bool firstPass = record->PassLevel(3);
  EXPECT_TRUE(firstPass);
  EventManager::GlobalSend(SceneEvents::SwitchToSettlementDialog::Create(PuzzleType::MainStack, 3, firstPass, 0));
  Step();
  MainStackSettlementDialog* clear = Top<MainStackSettlementDialog>();
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(record->MaxLevel(), 4);
  StepSeconds(7);
  EXPECT_EQ(clear->View()->levelText->text(), "Level 4");
  TapOn(clear->View()->continueButton.Get());
  Step(60);
  EXPECT_EQ(puzzleRequests, (std::vector<int>{3, 3, 4}));
  EXPECT_EQ(data->Energy(), 3);

  // What is on disk says so.
  EventManager::GlobalSend(UserDataEvents::ForceSaveUserData::Create(UserDataEvents::ForceSaveUserData::SaveType::Local));
  Step();
  UserData stored;
  stored.Init(GameRuntime::GetUserDataFilePath());
  const PuzzleRecord* saved = stored.GetPuzzleRecord(PuzzleType::MainStack);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->MaxClearLevel(), 3);
  EXPECT_EQ(saved->MaxLevel(), 4);
  EXPECT_EQ(saved->Level(), 4);
  EXPECT_EQ(saved->LastPlayLevel(), 4);
}

}  // namespace
