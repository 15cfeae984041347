#include "modes/spell/main_spell_puzzle_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_util_ex.h"
#include "core/top_button_events.h"
#include "engine/ui/text.h"
#include "modes/spell/main_spell_shells.h"
#include "modes/spell/spell_screen_fixture.h"
#include "runtime/level_clear_rewards.h"
#include "runtime/scene_logic.h"
#include "screens/stack/game_menu_dialog.h"
#include "screens/base/map_list_items.h"
#include "support/full_disk.h"
#include "support/log_recorder.h"

namespace {

using State = BaseSpellPuzzleDialog::State;

class SentenceScreenTest : public qmtest::SpellScreenTest {
 protected:
  SentenceScreenTest() {
    words = {"cat", "act"};
    SpellLevels::SetLevels({
        Level("My ##cat## sat on the ##mat##.", {Small("cat", 4, {"act"}), Small("mat", 3)}, 2, "Aunt Rose"),
        Level("Just ##one## more.", {Small("one", 3)}),
    });
  }
};

TEST_F(SentenceScreenTest, TheSentenceShowsItsBlanksWithTheAnswersDrawnTransparent) {
  MainSpellPuzzleDialog* d = Open();
  const auto& s = d->sentenceData;
  EXPECT_EQ(s.sentence, "My cat sat on the mat.");
  EXPECT_EQ(s.sentenceWithBlanks, "My <color=#{0}>{1}</color> sat on the <color=#{2}>{3}</color>.");
  ASSERT_EQ(s.blankDataList.size(), 2u);
  EXPECT_EQ(s.blankDataList[0].startIndex, 3);
  EXPECT_EQ(s.blankDataList[0].endIndex, 5);
  EXPECT_EQ(s.blankDataList[1].startIndex, 18);
  EXPECT_EQ(s.blankDataList[1].answer, "mat");
  EXPECT_EQ(d->PuzzleView()->sentenceText->text(),
            "My <color=#00000000>cat</color> sat on the <color=#00000000>mat</color>.");
  // Each blank view lies over its answer: the second one further right than the first.
  ASSERT_EQ(d->blankViews.size(), 2u);
  EXPECT_GT(s.blankDataList[0].width, 10.0f);
  EXPECT_GT(d->blankViews[1]->transform()->localPosition().x, d->blankViews[0]->transform()->localPosition().x);
  // The first blank is the current one; the other shows its underline; no answer shows.
  EXPECT_TRUE(d->blankViews[0]->rect->gameObject()->activeSelf());
  EXPECT_FALSE(d->blankViews[0]->underline->gameObject()->activeSelf());
  EXPECT_TRUE(d->blankViews[1]->underline->gameObject()->activeSelf());
  EXPECT_FALSE(d->blankViews[1]->rect->gameObject()->activeSelf());
  EXPECT_FALSE(d->blankViews[0]->answerText->gameObject()->activeSelf());
  EXPECT_EQ(d->blankViews[0]->lettersNumText->text(), "3");
  EXPECT_EQ(d->PuzzleView()->progressBarText->text(), "0/2");
  // Author style 2: italics, no rule.
  EXPECT_EQ(d->PuzzleView()->authorText->fontStyle(), engine::FontStyle::Italic);
  EXPECT_FALSE(d->PuzzleView()->authorLine->activeSelf());
}

TEST_F(SentenceScreenTest, ARecordPastTheLastBlankStartsAtTheLastBlank) {
  SpellLevels::Record().UnlockTill(1, 7);
  MainSpellPuzzleDialog* d = Open();
  EXPECT_EQ(d->smallLevel, 1);
  EXPECT_EQ(d->PuzzleData()->Target(), "mat");
  // Solved blanks of another level do not carry over.
  SpellLevels::Record().UnlockTill(2, 1);
  UIManager::Instance()->PopDialog(d);
  Step(3);
  d = Open(1);
  EXPECT_EQ(d->smallLevel, 0);
}

// Each level keeps its own solved blanks: a cleared level replayed from the map starts at its first
// blank (though scene routing has set the record's level already), and clearing it again leaves the
// furthest level's blanks as they were.
TEST_F(SentenceScreenTest, EachLevelKeepsItsOwnSolvedBlanks) {
  SpellLevels::SetLevels({
      Level("My ##cat## sat on the ##mat##.", {Small("cat", 4, {"act"}), Small("mat", 3)}),
      Level("A ##cat## on a ##mat##.", {Small("cat", 4), Small("mat", 3)}),
  });
  PuzzleRecord& record = SpellLevels::Record();
  record.PassLevel(1);
  record.UnlockTill(2, 1);
  record.SetLevel(1);
  MainSpellPuzzleDialog* d = Open(1);
  EXPECT_EQ(d->smallLevel, 0);
  Type(d, u"cat");
  StepSeconds(1.5 + 0.3 + 0.8 + 0.2);
  Type(d, u"mat");
  StepSeconds(1.6 + 5.0);
  EXPECT_EQ(record.MaxLevel(), 2);
  EXPECT_EQ(record.MaxPassSmallCount(), 1);

  UIManager::Instance()->ClearAllDialogs(false);
  Step(2);
  record.SetLevel(2);
  d = Open(2);
  EXPECT_EQ(d->smallLevel, 1);
  EXPECT_EQ(d->PuzzleData()->Target(), "mat");
}

TEST_F(SentenceScreenTest, TheLastBlankPaysTheExtraWordsRecordsThePassAndOpensTheLevelClear) {
  SetCoins(0);
  MainSpellPuzzleDialog* d = Open();
  Type(d, u"act");
  StepSeconds(0.7);
  Type(d, u"cat");
  StepSeconds(1.5 + 0.3 + 0.8 + 0.2);
  ASSERT_EQ(d->smallLevel, 1);
  // The extra word found on the first blank travels on.
  EXPECT_EQ(d->PuzzleData()->ExtraFound().count("act"), 1u);
  Type(d, u"mat");
  StepSeconds(1.6);
  // Recorded and paid the moment the last blank is cleared, before the screen goes.
  EXPECT_EQ(SpellLevels::Record().MaxClearLevel(), 1);
  EXPECT_EQ(SpellLevels::Record().Level(), 2);
  EXPECT_EQ(SpellLevels::Record().PassSmallCount(), 0);
  EXPECT_EQ(data->Coin(), 5);
  EXPECT_TRUE(settlements.empty());
  StepSeconds(5.0);
  ASSERT_EQ(settlements.size(), 1u);
  EXPECT_EQ(settlements[0].level, 1);
  EXPECT_TRUE(settlements[0].firstPass);
  EXPECT_EQ(Top<MainSpellPuzzleDialog>(), nullptr);
  // The progress survives a new run: it is read back from its file.
  SpellLevels::Reset();
  EXPECT_EQ(SpellLevels::Record().MaxClearLevel(), 1);
}

// Writes refused by the disk at the clear are heard and stay due, and the clear waits for the player
// data: its record is not written before it, so a run that ends first replays the level. Once the
// retries have written the player data, the next run puts the clear into the record from it.
TEST_F(SentenceScreenTest, RefusedWritesAtTheClearAreHeardAndTheRecordFollowsThePlayerData) {
  qmtest::LogRecorder log;
  qmtest::FullDisk disk;
  MainSpellPuzzleDialog* d = Open();
  Type(d, u"cat");
  StepSeconds(1.5 + 0.3 + 0.8 + 0.2);
  Type(d, u"mat");
  StepSeconds(1.6);
  ASSERT_EQ(SpellLevels::Record().MaxClearLevel(), 1);
  EXPECT_TRUE(log.Contains("the Spell record waits for the disk"));
  EXPECT_TRUE(log.Contains("the clear of level 1 is not booked"));
  SpellLevels::Reset();
  EXPECT_EQ(SpellLevels::Record().MaxClearLevel(), 0);
  disk.SetFull(false);
  EXPECT_EQ(FileUtilEx::RetryFailedSaves(), 0u);
  LevelClearRewards::SettleAfterKill();
  SpellLevels::Reset();
  EXPECT_EQ(SpellLevels::Record().MaxClearLevel(), 1);
}

TEST_F(SentenceScreenTest, TheTopBarButtonsActOnlyWhileTheBoardTakesTouches) {
  std::vector<PuzzleType> menus;
  listeners.push_back(EventManager::Instance()->Listen<SceneEvents::OpenGameMenuDialog>(
      [&menus](const SceneEvents::OpenGameMenuDialog& e) { menus.push_back(e.puzzleType); }));
  MainSpellPuzzleDialog* d = Open();
  Type(d, u"c");
  EventManager::GlobalSend(TopButtonEvents::SettingButtonClick::Create(d->DialogName()));
  ASSERT_EQ(menus.size(), 1u);
  EXPECT_EQ(menus[0], PuzzleType::MainSpell);
  // Saved before the menu opens.
  EXPECT_EQ(PuzzleManager::Instance()->TryGetSnapshotLevelId(PuzzleType::MainSpell), 1);
  // A wrong word: touch is off while it shows.
  Type(d, u"ta");
  ASSERT_EQ(d->GetState(), State::WaitAnim);
  EventManager::GlobalSend(TopButtonEvents::SettingButtonClick::Create(d->DialogName()));
  EXPECT_EQ(menus.size(), 1u);
}

TEST_F(SentenceScreenTest, TheLevelClearContinuesToTheNextSpellLevelWithoutEnergy) {
  UIManager::Instance()->PushDialog<MainSpellSettlementDialog>(MainSpellSettlementDialog::TEMPLATE_NAME);
  auto* clear = Top<MainSpellSettlementDialog>();
  ASSERT_NE(clear, nullptr);
  clear->OnSceneRouted(*SceneEvents::SwitchToSettlementDialog::Create(PuzzleType::MainSpell, 1, true, 0));
  EXPECT_EQ(clear->nextLevel, 2);
  StepSeconds(6.0);
  // The template carries no energy badge for a mode whose levels cost none.
  EXPECT_EQ(clear->View()->energyGo.Get(), nullptr);
  EXPECT_FALSE(clear->transform()->Find("Body/Continue/ContinueButton/Energy")->gameObject()->activeSelf());
  TapButton(clear->View()->continueButton.Get());
  StepSeconds(1.0);
  EXPECT_EQ(puzzles, (std::vector<int>{2}));
}

TEST_F(SentenceScreenTest, TheMenusMapButtonOpensTheSpellMapWhichEntersATappedLevel) {
  runtime->AddLogic<SceneLogic>();
  SpellLevels::Record().UnlockTill(2, 0);
  EventManager::GlobalSend(SceneEvents::OpenGameMenuDialog::Create(PuzzleType::MainSpell, 2));
  Step(20);
  auto* menu = Top<GameMenuDialog>();
  ASSERT_NE(menu, nullptr);
  TapButton(menu->View()->mapButton.Get());
  StepSeconds(1.0);
  auto* map = Top<MainSpellMapDialog>();
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->lastSelectIndex, 0);
  EXPECT_EQ(map->lastSelectSectionIndex, 0);
  engine::ListViewItem* shown = map->View()->listView2->GetShownItem(0);
  ASSERT_NE(shown, nullptr);
  auto* chapter = shown->gameObject()->GetComponent<MapChapterItem>();
  // Two levels: one section of two level rows.
  EXPECT_FALSE(chapter->sectionItems[1]->gameObject()->activeSelf());
  EXPECT_FALSE(chapter->levelItems[2]->gameObject()->activeSelf());
  MapLevelItem* second = chapter->levelItems[1].Get();
  ASSERT_EQ(second->GetLevel(), 2);
  TapButton(second->button.Get());
  StepSeconds(2.0);
  auto* puzzle = Top<MainSpellPuzzleDialog>();
  ASSERT_NE(puzzle, nullptr);
  EXPECT_EQ(puzzle->level, 2);
}

TEST(SpellLevelsTest, ALevelThatDoesNotHoldTogetherIsLeftOutWithTheLevelsAfterIt) {
  qmtest::LogRecorder log;
  SpellLevels::Reset();
  auto level = [](std::string sentence, std::vector<std::string> targets) {
    SentenceSpellBinaryLevelData l;
    l.sentence = std::move(sentence);
    for (auto& t : targets) {
      SpellBinaryLevelData s;
      s.target = t;
      s.total = 4;
      l.smallLevels.push_back(s);
    }
    return l;
  };
  SpellLevels::SetLevels(
      {level("A ##cat##.", {"cat"}), level("Two ##dogs## and a ##hen##.", {"dogs"}), level("A ##cow##.", {"cow"})});
  EXPECT_EQ(SpellLevels::GetMaxLevel(), 1);
  EXPECT_NE(SpellLevels::GetPuzzleData(1, 0), nullptr);
  EXPECT_EQ(SpellLevels::GetPuzzleData(1, 1), nullptr);
  EXPECT_EQ(SpellLevels::GetPuzzleData(2, 0), nullptr);
  const std::vector<std::pair<std::string, bool>> sentences = {
      {"A ##cat##.", true}, {"##a## ##b##", true},    {"A ##cat#.", false}, {"A #cat##.", false},
      {"A ####.", false},   {"A {0} ##cat##", false}, {"A ##cat", false},
  };
  for (const auto& [sentence, ok] : sentences)
    EXPECT_EQ(SpellLevels::SentenceBlanks(sentence).has_value(), ok) << sentence;
  SpellLevels::Reset();
}

}  // namespace
