/*
 * Follows a player between the word-link screens: from a cleared level to its level-clear screen
 * and the next level, from the map into a level, and through the how-to-play pages. SceneLogic is
 * added to the runtime so that requests sent through EventManager open the actual dialogs, and the
 * tests then read what is on top of UIManager. Both modes get 25 copies of one short level, so
 * whichever level number is entered, the mode's same two drags clear it. Records, section rewards
 * and map data behind the screens are checked along the way.
 */
#include "modes/wordlink/word_link_shells.h"

#include <gtest/gtest.h>

#include "data/mode_record_file.h"
#include "data/stack_map_builder.h"
#include "runtime/scene_logic.h"
#include "screens/base/map_list_items.h"
#include "ui/page_switch_view.h"
#include "word_link_screen_fixture.h"

namespace {

using Json = Nivra::Json;

// The word-link modes' level-clear, map and how-to-play screens through the real scene routing:
// levels entered by scene requests, played by drags over the wheel, screens driven by taps.
class WordLinkShellsTest : public qmtest::WordLinkScreenTest {
 protected:
  static constexpr int SECTION_COINS = 20;

  WordLinkShellsTest() {
    runtime->AddLogic<SceneLogic>();
    // A Stack map whose first section pays SECTION_COINS: the dormant maps pay what it pays.
    MapData stack;
    auto chapter = std::make_shared<ChapterData>();
    // The section covers levels 1 to 10, so clearing level 10 is what earns SECTION_COINS.
    chapter->sectionDatas.push_back(std::make_shared<SectionData>(SectionData{1, 1, 10, "coin", 1, SECTION_COINS}));
    stack.chapterDatas.push_back(chapter);
    runtime->SetStackMapData(stack);
    // CAT across, TO down; the wheel holds C A T O.
    const Json cross{{"letters", "CATO"}, {"w", 3}, {"h", 2}, {"answers", {"0:0:0:CAT:0", "2:0:1:TO:0"}}};
    // With ten levels to a section, 25 levels give 1 - 10, 11 - 20 and a short 21 - 25, which the
    // map tests count on.
    WordLinkLevels::SetLevels(PuzzleType::MainCross, std::vector<Json>(25, cross));
    // This level is written in lowercase while `words` is in capitals; drags over it are expected
    // to score all the same.
    const Json connect{{"letters", "tone"}, {"answers", {"one:0", "ton:0"}}};
    WordLinkLevels::SetLevels(PuzzleType::MainConnect, std::vector<Json>(25, connect));
    words = {"CAT", "TO", "ONE", "TON"};
  }

  // Gives null when the top dialog is of another type or there is none, so callers assert on the
  // result before using it.
  template <class T>
  T* TopOf() const {
    return dynamic_cast<T*>(UIManager::Instance()->GetTop());
  }
  void Enter(PuzzleType type, int level) {
    EventManager::GlobalSend(
        SceneEvents::SwitchToPuzzleDialog::Create(type, level, engine::Color{0.2f, 0.6f, 0.9f, 1}, 0));
    StepSeconds(1.0);
  }
  // Plays the open level of the mode to its clear over the wheel.
  void PlayToClear(PuzzleType type) {
    if (type == PuzzleType::MainCross) {
      auto* d = TopOf<MainCrossPuzzleDialog>();
      // An ASSERT in a void helper leaves only the helper, so the tests look at the top dialog
      // again after PlayToClear.
      ASSERT_NE(d, nullptr);
      SelectAreaView* wheel = d->PuzzleView()->selectAreaView.Get();
      DragLetters(wheel, {0, 1, 2});  // CAT
      StepSeconds(1.5);
      DragLetters(wheel, {2, 3});  // TO
    } else {
      auto* d = TopOf<MainConnectPuzzleDialog>();
      ASSERT_NE(d, nullptr);
      SelectAreaView* wheel = d->PuzzleView()->selectAreaView.Get();
      DragLetters(wheel, {1, 2, 3});  // ONE
      StepSeconds(1.5);
      DragLetters(wheel, {0, 1, 2});  // TON
    }
    StepSeconds(6.0);
  }
  // The level-clear screen on top as its base, with its mode's view holder.
  template <class Dialog>
  void ExpectClearScreen(int level, bool firstPass) {
    auto* clear = TopOf<Dialog>();
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->level, level);
    EXPECT_EQ(clear->firstPass, firstPass);
    EXPECT_EQ(clear->nextLevel, level + 1);
  }
  GameDialogBase* Top() const { return UIManager::Instance()->GetTop(); }
};

TEST_F(WordLinkShellsTest, AClearedLevelOpensTheLevelClearScreenWhoseContinueEntersTheNextLevel) {
  struct Case {
    PuzzleType type;
    const char* clearTemplate;
    const char* recordFile;
  };
  for (const Case& c :
       {Case{PuzzleType::MainCross, MainCrossSettlementDialog::TEMPLATE_NAME, WordLinkLevels::CROSS_RECORD_FILE},
        Case{PuzzleType::MainConnect, MainConnectSettlementDialog::TEMPLATE_NAME,
             WordLinkLevels::CONNECT_RECORD_FILE}}) {
    SCOPED_TRACE(c.clearTemplate);
    // Energy is zero from the start, so both entering level 3 and continuing to level 4 must work
    // without any.
    SetEnergy(0);
    Enter(c.type, 3);
    PlayToClear(c.type);
    GameDialogBase* clear = Top();
    ASSERT_NE(clear, nullptr);
    ASSERT_EQ(clear->DialogName(), c.clearTemplate);
    if (c.type == PuzzleType::MainCross) ExpectClearScreen<MainCrossSettlementDialog>(3, true);
    else ExpectClearScreen<MainConnectSettlementDialog>(3, true);
    // The pass is in the mode's own file before the screen shows it.
    ModeRecordFile fresh(c.recordFile);
    // `fresh` is made from the file name instead of taken from the live record, so it shows what
    // was saved. Clearing level 3 opens level 4, hence a MaxLevel of at least 4.
    EXPECT_EQ(fresh.Record().MaxClearLevel(), 3);
    EXPECT_GE(fresh.Record().MaxLevel(), 4);

    StepSeconds(6.0);
    // No energy badge: these levels cost none, and with no energy at all continue still enters.
    EXPECT_FALSE(
        qmtest::UIDriver::Find(clear->gameObject()->Path() + "/Body/Continue/ContinueButton/Energy")->activeSelf());
    ASSERT_TRUE(driver.TapObject(clear->gameObject()->Path() + "/Body/Continue/ContinueButton"));
    StepSeconds(2.0);
    BasePuzzleDialog* next = dynamic_cast<BasePuzzleDialog*>(Top());
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->level, 4);
    EXPECT_EQ(next->DialogName(), SceneLogic::ModeTemplate(c.type, "_Puzzle_Dialog"));
    EXPECT_EQ(data->Energy(), 0);
    // Both modes run in one test, so the first one's screens are cleared before the second enters
    // its level.
    UIManager::Instance()->ClearAllDialogs(false);
    Step(2);
  }
}

TEST_F(WordLinkShellsTest, ASectionsLastLevelPaysTheSectionOnceAndAReplayPaysNothing) {
  Enter(PuzzleType::MainCross, 10);
  // Read after entering and before playing, so the difference is what the clear itself paid.
  const int coins = data->Coin();
  PlayToClear(PuzzleType::MainCross);
  auto* clear = TopOf<MainCrossSettlementDialog>();
  ASSERT_NE(clear, nullptr);
  ASSERT_NE(clear->boxRewardSection, nullptr);
  EXPECT_TRUE(clear->canOpenBoxReward);
  // Paid when the clear is recorded, not when the box opens.
  EXPECT_EQ(data->Coin(), coins + SECTION_COINS);
  // Left once its sequence has made its offers: the screen is owed no more.
  StepSeconds(8.0);
  ASSERT_TRUE(clear->EnterAnimFinished());
  // Still only 20 more: the clear screen's own sequence must add no second payment.
  EXPECT_EQ(data->Coin(), coins + SECTION_COINS);

  UIManager::Instance()->ClearAllDialogs(false);
  // The pass stays in the record when the dialogs are cleared, so this is a replay of level 10: no
  // box section and no coins. `clear` is fetched anew below because the earlier screen is gone.
  Enter(PuzzleType::MainCross, 10);
  const int before = data->Coin();
  PlayToClear(PuzzleType::MainCross);
  clear = TopOf<MainCrossSettlementDialog>();
  ASSERT_NE(clear, nullptr);
  EXPECT_FALSE(clear->firstPass);
  EXPECT_EQ(clear->boxRewardSection, nullptr);
  EXPECT_EQ(data->Coin(), before);
}

TEST_F(WordLinkShellsTest, TheMapOpensOnTheLevelItCameFromAndEntersATappedLevelWithoutEnergy) {
  WordLinkLevels::GetRecord(PuzzleType::MainConnect)->UnlockTill(14, 0);
  SetEnergy(0);
  EventManager::GlobalSend(SceneEvents::SwitchToMapDialog::Create(PuzzleType::MainConnect, 12));
  StepSeconds(1.0);
  auto* map = TopOf<MainConnectMapDialog>();
  ASSERT_NE(map, nullptr);
  // Level 12 lies in the first chapter's second section, 11 - 20, so the zero-based indexes are 0
  // and 1. The highest open level, 14, is separate from the level the map was opened on.
  EXPECT_EQ(map->lastSelectIndex, 0);
  EXPECT_EQ(map->lastSelectSectionIndex, 1);
  EXPECT_EQ(map->maxLevel, 14);
  engine::ListViewItem* shown = map->View()->listView2->GetShownItem(0);
  ASSERT_NE(shown, nullptr);
  auto* chapter = shown->gameObject()->GetComponent<MapChapterItem>();
  // Chapter 1 holds sections 1 to 3 of the 25 levels; the second (11 - 20) is open.
  EXPECT_TRUE(chapter->sectionItems[2]->gameObject()->activeSelf());
  EXPECT_FALSE(chapter->sectionItems[3]->gameObject()->activeSelf());
  // Items count from the open section's first level: 11 + 3 = 14.
  MapLevelItem* fourteen = chapter->levelItems[3].Get();
  ASSERT_EQ(fourteen->GetLevel(), 14);
  driver.TapOn(fourteen->button.Get());
  StepSeconds(2.0);
  auto* puzzle = TopOf<MainConnectPuzzleDialog>();
  ASSERT_NE(puzzle, nullptr);
  EXPECT_EQ(puzzle->level, 14);
  EXPECT_EQ(data->Energy(), 0);
}

TEST_F(WordLinkShellsTest, TheMapIsRebuiltWhenTheModesLevelCountChanges) {
  MapData* map = runtime->GetMapData(PuzzleType::MainCross);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->GetLevelEnd(), 25);
  EXPECT_EQ(map->GetLevelData(25).sectionData->GetLevelCount(), 5);
  // Empty objects will do, because the map is built from the number of levels and not from their
  // content.
  WordLinkLevels::SetLevels(PuzzleType::MainCross, std::vector<Json>(60, Json::object()));
  // The pointer must stay the same, so a holder of this MapData sees the new count. Once the level
  // list is empty the lookup gives null, and `map` is not read after that.
  EXPECT_EQ(runtime->GetMapData(PuzzleType::MainCross), map) << "rebuilt in place";
  EXPECT_EQ(map->GetLevelEnd(), 60);
  EXPECT_EQ(map->chapterDatas.size(), 2u);
  WordLinkLevels::SetLevels(PuzzleType::MainCross, {});
  EXPECT_EQ(runtime->GetMapData(PuzzleType::MainCross), nullptr);
}

TEST_F(WordLinkShellsTest, TheHowToPlayPagesTurnWithTheArrowsAndTheCloseButtonLeaves) {
  for (PuzzleType type : {PuzzleType::MainCross, PuzzleType::MainConnect}) {
    SCOPED_TRACE(static_cast<int>(type));
    EventManager::GlobalSend(SceneEvents::OpenHowToPlayDialog::Create(type));
    Step(20);
    GameDialogBase* page = Top();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->DialogName(), SceneLogic::ModeTemplate(type, "_How_To_Play_Dialog"));
    const std::string panel = page->gameObject()->Path() + "/Panel";
    auto* pager = qmtest::UIDriver::Find(panel + "/Pager")->GetComponent<PageSwitchView>();
    ASSERT_NE(pager, nullptr);
    EXPECT_EQ(pager->pageCount(), 3);
    EXPECT_EQ(driver.ReadText(panel + "/PageText"), "1/3");
    EXPECT_FALSE(pager->leftBtn->gameObject()->activeSelf());
    // PageText counts from 1 and curIndex from 0: two taps reach 3/3, and one step back is page 2,
    // index 1.
    for (int i = 2; i <= 3; ++i) {
      ASSERT_TRUE(driver.TapObject(panel + "/RightButton"));
      StepSeconds(0.5);
      EXPECT_EQ(driver.ReadText(panel + "/PageText"), std::to_string(i) + "/3");
    }
    EXPECT_FALSE(pager->rightBtn->gameObject()->activeSelf());
    ASSERT_TRUE(driver.TapObject(panel + "/LeftButton"));
    StepSeconds(0.5);
    EXPECT_EQ(pager->curIndex, 1);
    // A swipe to the left turns on again.
    const engine::Vector2 centre = qmtest::UIDriver::CenterOf(pager->gameObject());
    driver.Drag({centre + engine::Vector2{150, 0}, centre, centre - engine::Vector2{150, 0}});
    StepSeconds(0.5);
    EXPECT_EQ(pager->curIndex, 2);
    ASSERT_TRUE(driver.TapObject(panel + "/CloseButton"));
    StepSeconds(1.0);
    // `page` is only compared here, not followed, since closing may have destroyed the dialog.
    EXPECT_NE(Top(), page);
  }
}

}  // namespace
