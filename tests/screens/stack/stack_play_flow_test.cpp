#include <gtest/gtest.h>

#include "core/scene_events.h"
#include "core/user_data_events.h"
#include "data/puzzle_manager.h"
#include "data/stack_puzzle_fixture.h"
#include "data/tables/table_manager.h"
#include "data/user_data.h"
#include "engine/preferences.h"
#include "runtime/level_clear_rewards.h"
#include "runtime/scene_logic.h"
#include "runtime/user_data_logic.h"
#include "screens/stack/main_dialog.h"
#include "screens/stack/main_stack_map_dialog.h"
#include "screens/stack/main_stack_puzzle_dialog.h"
#include "screens/stack/main_stack_settlement_dialog.h"
#include "screens/stack/stack_letter_select_view.h"
#include "stack_screen_fixture.h"

namespace {

// The live game through the real scene routing, as a player plays it: the hall enters the current
// level, the puzzle screen's map button opens the map, the map enters a level, the level is played
// to its clear by dragging its answers, and the level-clear screen continues to the next level.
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
  // A drag through the centres of these desk blocks.
  void DragBlocks(MainStackPuzzleDialog* d, const std::vector<std::pair<int, int>>& cells) {
    std::vector<engine::Vector2> points;
    StackPuzzleDeskData& desk = d->PuzzleData()->GetDeskData();
    for (auto [x, y] : cells) {
      StackLetterSelectView* block = d->GetLetterBlockView(desk.PeekLetterBlock(x, y));
      ASSERT_NE(block, nullptr) << x << "," << y;
      points.push_back(qmtest::UIDriver::CenterOf(block->gameObject()));
    }
    driver.Drag(points);
  }
  MainStackPuzzleDialog* EnterLevel(int level) {
    EventManager::GlobalSend(
        SceneEvents::SwitchToPuzzleDialog::Create(PuzzleType::MainStack, level, engine::Color{1, 1, 1, 1}, 0));
    StepSeconds(3);
    return Top<MainStackPuzzleDialog>();
  }
  static int SpelledCount(MainStackPuzzleDialog* d) {
    int n = 0;
    for (const auto& a : d->PuzzleData()->GetDeskData().GetAnswersData()) n += a.IsSpelled() ? 1 : 0;
    return n;
  }
};

TEST_F(StackPlayFlowTest, HallThenMapToLevelThreeThenClearToLevelFour) {
  SetProgress(3);
  // Level 3's desk as the puzzle screen resumes it: row 0 reads CATS, row 1 DOG.
  ASSERT_TRUE(PuzzleManager::Instance()->SaveSnapshot(
      PuzzleType::MainStack,
      *qmtest::StackLevel(qmtest::StackSnapshot({"CAT", "DOG"}, {"CD", "AO", "TG", "S"}, 5, 3))));

  EventManager::GlobalSend(SceneEvents::SwitchToGameHallDialog::Create(ShiftDir::None, false));
  Step(40);
  MainDialog* hall = Top<MainDialog>();
  ASSERT_NE(hall, nullptr);
  EXPECT_EQ(hall->View()->levelText->text(), "Level 3");
  driver.TapOn(hall->View()->levelButton.Get());
  StepSeconds(3);
  ASSERT_NE(Top<MainStackPuzzleDialog>(), nullptr);
  EXPECT_EQ(data->Energy(), 4);

  // The top bar's map button of the puzzle screen.
  ASSERT_TRUE(CommonTopLayer::Instance() && CommonTopLayer::Instance()->mapSlot);
  driver.TapOn(CommonTopLayer::Instance()->mapSlot->button.Get());
  StepSeconds(1);
  MainStackMapDialog* map = Top<MainStackMapDialog>();
  ASSERT_NE(map, nullptr);
  engine::ListViewItem* chapter = map->View()->listView2->GetShownItem(0);
  ASSERT_NE(chapter, nullptr);
  MapLevelItem* three = chapter->gameObject()->GetComponent<MapChapterItem>()->levelItems[2].Get();
  ASSERT_EQ(three->GetLevel(), 3);
  driver.TapOn(three->button.Get());
  StepSeconds(3);
  MainStackPuzzleDialog* puzzle = Top<MainStackPuzzleDialog>();
  ASSERT_NE(puzzle, nullptr);
  EXPECT_EQ(data->Energy(), 4) << "level 3 was the last one played";

  DragBlocks(puzzle, {{0, 0}, {1, 0}, {2, 0}});  // CAT
  StepSeconds(2);
  DragBlocks(puzzle, {{0, 0}, {1, 0}, {2, 0}});  // DOG has fallen into row 0
  StepSeconds(6);
  MainStackSettlementDialog* clear = Top<MainStackSettlementDialog>();
  ASSERT_NE(clear, nullptr);
  EXPECT_TRUE(clear->firstPass);
  EXPECT_EQ(record->MaxClearLevel(), 3);
  // The next level is open the moment the clear screen shows, before the player goes on.
  EXPECT_EQ(record->MaxLevel(), 4);
  EXPECT_EQ(record->Level(), 4);
  StepSeconds(7);
  EXPECT_EQ(clear->View()->levelText->text(), "Level 4");
  driver.TapOn(clear->View()->continueButton.Get());
  StepSeconds(3);
  ASSERT_NE(Top<MainStackPuzzleDialog>(), nullptr);
  EXPECT_EQ(data->Energy(), 3);

  // What is on disk says so.
  EventManager::GlobalSend(
      UserDataEvents::ForceSaveUserData::Create(UserDataEvents::ForceSaveUserData::SaveType::Local));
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

// The last answer of a section's last level: the pass, the next level's unlock, the section's coins
// and the skin step are on disk at that moment, before any clip, so a kill half a second later
// neither offers the level again nor loses its rewards; the clear screen then only shows them.
TEST_F(StackPlayFlowTest, TheLastAnswerSavesTheUnlockAndTheClearsRewardsBeforeAnythingIsShown) {
  SetProgress(10);
  const int coins = data->Coin();
  const int skinProgress = data->GetSkinRecord().GetProgress();
  ASSERT_TRUE(PuzzleManager::Instance()->SaveSnapshot(
      PuzzleType::MainStack,
      *qmtest::StackLevel(qmtest::StackSnapshot({"CAT", "DOG"}, {"CD", "AO", "TG", "S"}, 5, 10))));
  EventManager::GlobalSend(
      SceneEvents::SwitchToPuzzleDialog::Create(PuzzleType::MainStack, 10, engine::Color{1, 1, 1, 1}, 0));
  StepSeconds(3);
  MainStackPuzzleDialog* puzzle = Top<MainStackPuzzleDialog>();
  ASSERT_NE(puzzle, nullptr);
  DragBlocks(puzzle, {{0, 0}, {1, 0}, {2, 0}});  // CAT
  StepSeconds(2);
  DragBlocks(puzzle, {{0, 0}, {1, 0}, {2, 0}});  // DOG: the clear

  UserData stored;
  stored.Init(GameRuntime::GetUserDataFilePath());
  const PuzzleRecord* saved = stored.GetPuzzleRecord(PuzzleType::MainStack);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->MaxClearLevel(), 10);
  EXPECT_EQ(saved->MaxLevel(), 11) << "the next level is unlocked with the pass";
  EXPECT_EQ(stored.Coin(), coins + 20) << "section 1's coins";
  EXPECT_EQ(stored.GetSkinRecord().GetProgress(), skinProgress + 1);

  StepSeconds(6);
  MainStackSettlementDialog* clear = Top<MainStackSettlementDialog>();
  ASSERT_NE(clear, nullptr);
  EXPECT_TRUE(clear->firstPass);
  EXPECT_TRUE(clear->canOpenBoxReward) << "the screen shows what the clear granted";
  EXPECT_EQ(clear->newBgRewardProgress, skinProgress + 1);
  StepSeconds(7);
  EXPECT_EQ(data->Coin(), coins + 20) << "shown, not granted twice";
  EXPECT_EQ(data->GetSkinRecord().GetProgress(), skinProgress + 1);
}

// Killed after the last answer, before the clear screen: at the next entry into a level that screen
// comes first, with its offers and nothing granted twice, and its continue enters the next level.
TEST_F(StackPlayFlowTest, AClearScreenAKillKeptFromThePlayerComesFirstAtTheNextEntryGrantingNothingTwice) {
  SetProgress(10);
  const int skinProgress = data->GetSkinRecord().GetProgress();
  ASSERT_TRUE(PuzzleManager::Instance()->SaveSnapshot(
      PuzzleType::MainStack,
      *qmtest::StackLevel(qmtest::StackSnapshot({"CAT", "DOG"}, {"CD", "AO", "TG", "S"}, 5, 10))));
  EventManager::GlobalSend(
      SceneEvents::SwitchToPuzzleDialog::Create(PuzzleType::MainStack, 10, engine::Color{1, 1, 1, 1}, 0));
  StepSeconds(3);
  MainStackPuzzleDialog* puzzle = Top<MainStackPuzzleDialog>();
  ASSERT_NE(puzzle, nullptr);
  DragBlocks(puzzle, {{0, 0}, {1, 0}, {2, 0}});
  StepSeconds(2);
  DragBlocks(puzzle, {{0, 0}, {1, 0}, {2, 0}});
  const int coins = data->Coin();
  // The kill: the clear screen never opens and nothing of the run stays in memory.
  UIManager::Instance()->ClearAllDialogs(false);
  LevelClearRewards::ForgetKeptForTesting();
  Step(2);

  EventManager::GlobalSend(
      SceneEvents::SwitchToPuzzleDialog::Create(PuzzleType::MainStack, 11, engine::Color{1, 1, 1, 1}, 0));
  StepSeconds(1);
  MainStackSettlementDialog* owed = Top<MainStackSettlementDialog>();
  ASSERT_NE(owed, nullptr);
  EXPECT_EQ(owed->level, 10);
  EXPECT_TRUE(owed->firstPass) << "the first clear's screen, with its offers";
  // The bars of the clear it stands for: section 1 completed by level 10, the skin one step on.
  ASSERT_NE(owed->boxRewardSection, nullptr);
  EXPECT_EQ(owed->oldBoxRewardProgress, 9);
  EXPECT_EQ(owed->newBoxRewardProgress, 10);
  EXPECT_TRUE(owed->canOpenBoxReward);
  ASSERT_NE(owed->bgRewardEntry, nullptr);
  EXPECT_EQ(owed->oldBgRewardProgress, skinProgress);
  EXPECT_EQ(owed->newBgRewardProgress, skinProgress + 1);
  StepSeconds(7);
  EXPECT_TRUE(owed->EnterAnimFinished());
  EXPECT_EQ(data->Coin(), coins) << "nothing granted twice";
  EXPECT_EQ(data->GetSkinRecord().GetProgress(), skinProgress + 1);
  EXPECT_FALSE(engine::Preferences::HasKey(LevelClearRewards::PendingScreenKey(PuzzleType::MainStack)));
  driver.TapOn(owed->View()->continueButton.Get());
  StepSeconds(3);
  MainStackPuzzleDialog* next = Top<MainStackPuzzleDialog>();
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(next->level, 11);
}

// Three Hint1 on CAT and a kill in the third one's flight: the hints were paid and the desk saved,
// the answer was not spelled yet. The resumed level spells that line as it opens, and the next
// Hint1 is paid once and reveals the next answer's first block.
TEST_F(StackPlayFlowTest, ALineCompletedByAHint1KilledInItsFlightIsSpelledOnResume) {
  SetProgress(3);
  data->AddCoin(1000, "test");
  const int price = TableManager::Instance().GetGameConfigByID(1)->StackHint1Cost();
  ASSERT_GT(price, 0);
  const auto enter = [this] { return EnterLevel(3); };
  const auto spelled = &SpelledCount;
  ASSERT_TRUE(PuzzleManager::Instance()->SaveSnapshot(
      PuzzleType::MainStack,
      *qmtest::StackLevel(qmtest::StackSnapshot({"CAT", "DOG"}, {"CD", "AO", "TG", "S"}, 5, 3))));
  MainStackPuzzleDialog* puzzle = enter();
  ASSERT_NE(puzzle, nullptr);
  const int coins = data->Coin();
  for (int i = 0; i < 2; ++i) {
    puzzle->OnHint1ButtonClick();
    StepSeconds(1.2);
  }
  puzzle->OnHint1ButtonClick();
  StepSeconds(0.2);
  ASSERT_EQ(spelled(puzzle), 0) << "the third flyer is still in flight";
  UserData stored;
  stored.Init(GameRuntime::GetUserDataFilePath());
  EXPECT_EQ(stored.Coin(), coins - 3 * price) << "the three hints are paid on disk";
  // The kill.
  UIManager::Instance()->ClearAllDialogs(false);
  Step(2);

  MainStackPuzzleDialog* resumed = enter();
  ASSERT_NE(resumed, nullptr);
  EXPECT_EQ(spelled(resumed), 1) << "the completed line is spelled as the level opens";
  // A second kill as it opens: reading the snapshot took it, and the paid line is still owed.
  UIManager::Instance()->ClearAllDialogs(false);
  Step(2);
  resumed = enter();
  ASSERT_NE(resumed, nullptr);
  EXPECT_EQ(spelled(resumed), 1) << "a second kill keeps the paid line";
  EXPECT_FALSE(resumed->PuzzleData()->GetDeskData().GetHintData().IsDetermined());
  StepSeconds(1);
  ASSERT_EQ(resumed->GetState(), BaseStackPuzzleDialog::State::Play);
  EXPECT_EQ(data->Coin(), coins - 3 * price);
  resumed->OnHint1ButtonClick();
  StepSeconds(1.2);
  EXPECT_EQ(data->Coin(), coins - 4 * price) << "the next Hint1 is paid once";
  EXPECT_EQ(resumed->PuzzleData()->GetDeskData().GetHintData().hintedCount, 1)
      << "and shows a block of the next answer";
}

// A snapshot whose Hint1 line reads no answer left (the desk reader checks only that the line lies
// on the desk): row 0 reads CATS and the line is ATS, two of its blocks shown, or all three. A line
// that can never be spelled is ended, whether the level opens with it shown in full or the player's
// next Hint1 would complete it; that Hint1 goes to a line that reads an answer, so what the player
// pays for shows a real letter, and the screen stays playable with every block still on the desk.
TEST_F(StackPlayFlowTest, AHint1LineThatReadsNoAnswerIsEndedAndTheScreenPlaysOn) {
  const int price = TableManager::Instance().GetGameConfigByID(1)->StackHint1Cost();
  for (const int shown : {2, 3}) {
    SCOPED_TRACE("blocks of the line shown: " + std::to_string(shown));
    SetProgress(3);
    data->AddCoin(1000, "test");
    const Nivra::Json line = {{"dir", 1}, {"x", 1}, {"y", 0}, {"count", 3}, {"hintedCount", shown}};
    ASSERT_TRUE(PuzzleManager::Instance()->SaveSnapshot(
        PuzzleType::MainStack,
        *qmtest::StackLevel(qmtest::StackSnapshot({"CAT", "DOG"}, {"CD", "AO", "TG", "S"}, 5, 3, 0, {}, line))));
    MainStackPuzzleDialog* puzzle = EnterLevel(3);
    ASSERT_NE(puzzle, nullptr);
    StackPuzzleDeskData& desk = puzzle->PuzzleData()->GetDeskData();
    const int coins = data->Coin();

    driver.TapOn(puzzle->PuzzleView()->hint1Button.Get());
    StepSeconds(1.2);
    ASSERT_EQ(puzzle->GetState(), BaseStackPuzzleDialog::State::Play) << "the screen waits on the line for ever";
    EXPECT_EQ(data->Coin(), coins - price);
    const auto& hint = desk.GetHintData();
    std::string word;
    EXPECT_EQ(hint.hintedCount, 1);
    EXPECT_GE(desk.ReadLeftAnswer(hint.Position(), word), 0) << "the Hint1 shows a letter of an answer";
    EXPECT_EQ(desk.Dump(), "\nDOG  \nCATS\n") << "no block left the desk";
    for (int x = 1; x <= 3; ++x) {
      EXPECT_FALSE(puzzle->GetLetterBlockView(desk.PeekLetterBlock(x, 0))->IsHinted()) << "block " << x;
    }

    DragBlocks(puzzle, {{0, 0}, {1, 0}, {2, 0}});  // CAT
    StepSeconds(2);
    EXPECT_EQ(SpelledCount(puzzle), 1);
    EXPECT_EQ(puzzle->GetState(), BaseStackPuzzleDialog::State::Play);
    UIManager::Instance()->ClearAllDialogs(false);
    Step(2);
  }
}

}  // namespace
