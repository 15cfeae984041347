#include "modes/spell/base_spell_puzzle_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/puzzle_manager.h"
#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/input.h"
#include "modes/spell/spell_screen_fixture.h"
#include "screens/stack/booster_view.h"
#include "support/log_recorder.h"
#include "ui/area_mask.h"

namespace {

using State = BaseSpellPuzzleDialog::State;
using engine::Vector3;

TEST(SpellBoardLayout, TileRowsFollowTheTable) {
  const std::vector<std::pair<int, std::vector<int>>> table = {
      {2, {}},         {3, {3}},        {4, {2, 2}},        {5, {3, 2}},        {7, {4, 3}}, {9, {3, 3, 3}},
      {10, {4, 3, 3}}, {11, {4, 4, 3}}, {13, {4, 4, 4, 1}}, {16, {4, 4, 4, 4}}, {17, {}},
  };
  for (const auto& [count, rows] : table) EXPECT_EQ(BaseSpellPuzzleDialog::GetLetterNumEachLine(count), rows) << count;
}

TEST(SpellBoardLayout, RowsAreCentredAndTheBlockSitsOnTheOrigin) {
  const std::vector<int> rows = BaseSpellPuzzleDialog::GetLetterNumEachLine(13);
  const auto places = BaseSpellPuzzleDialog::CalcSelectAreaLetterPostions(rows, 150, 160);
  ASSERT_EQ(places.size(), 13u);
  // Four rows of 160 with 12 between: the top row's centre is 258 above the origin.
  EXPECT_FLOAT_EQ(places[0].y, 258.0f);
  EXPECT_FLOAT_EQ(places[0].x, -240.0f);
  EXPECT_FLOAT_EQ(places[3].x, 240.0f);
  // The lone tile of the last row stands centred under the others.
  EXPECT_FLOAT_EQ(places[12].x, 0.0f);
  EXPECT_FLOAT_EQ(places[12].y, -258.0f);
  const engine::Vector2 size = BaseSpellPuzzleDialog::CalcSelectAreaSize(rows, 150, 160);
  EXPECT_FLOAT_EQ(size.x, 4 * 150 + 30 + 60);
  EXPECT_FLOAT_EQ(size.y, 4 * 160 + 36 + 60);
}

class SpellBoardTest : public qmtest::SpellScreenTest {
 protected:
  SpellBoardTest() {
    words = {"tree", "rest"};
    SpellLevels::SetLevels({
        // "rest" with "tree" to spell: the tiles are r, e, s, t and a second e.
        Level("Take a ##rest## under the ##tree##.", {Small("rest", 5, {"tree"}), Small("tree", 4)}),
        // Twelve tiles for a five-letter word with one given letter.
        Level("A ##stone## wall.", {Small("stone", 12, {}, {0, 1, 2, 4})}),
    });
  }
};

TEST_F(SpellBoardTest, TappedTilesFillTheBlanksLeftToRightAndARightWordClearsTheBlank) {
  MainSpellPuzzleDialog* d = Open();
  ASSERT_EQ(d->GetState(), State::Play);
  EXPECT_EQ(d->selectViews.size(), 5u);
  EXPECT_EQ(Slots(d), "____");
  Type(d, u"re");
  EXPECT_EQ(Slots(d), "RE__");
  // The cursor waits on the first empty blank.
  EXPECT_TRUE(d->targetViews[2]->cursor->activeSelf());
  EXPECT_FALSE(d->targetViews[1]->cursor->activeSelf());
  Type(d, u"st");
  EXPECT_EQ(Slots(d), "REST");
  EXPECT_EQ(d->GetState(), State::Finish);
  EXPECT_FALSE(d->IsTouchEnabled());
  // The blank is cleared 1.5 s later: the record counts it, the bar and the sentence follow.
  StepSeconds(1.6);
  EXPECT_EQ(SpellLevels::Record().PassSmallCount(), 1);
  EXPECT_TRUE(d->blankViews[0]->answerText->gameObject()->activeSelf());
  EXPECT_TRUE(d->blankViews[1]->rect->gameObject()->activeSelf());
  StepSeconds(0.6);
  EXPECT_EQ(d->PuzzleView()->progressBarText->text(), "1/2");
  // The next blank's board has entered.
  StepSeconds(1.0);
  EXPECT_EQ(d->smallLevel, 1);
  EXPECT_EQ(d->GetState(), State::Play);
  EXPECT_EQ(Slots(d), "____");
  EXPECT_EQ(d->PuzzleData()->Target(), "tree");
}

TEST_F(SpellBoardTest, TappingAFilledSlotTakesItAndEveryLaterLetterBackAndBackspaceTheLast) {
  MainSpellPuzzleDialog* d = Open();
  Type(d, u"ers");
  EXPECT_EQ(FreeTiles(d), 2);
  TapSlot(d, 1);
  EXPECT_EQ(Slots(d), "E___");
  EXPECT_EQ(FreeTiles(d), 4);
  EXPECT_TRUE(d->PuzzleView()->backspaceButton->interactable());
  TapButton(d->PuzzleView()->backspaceButton.Get());
  EXPECT_EQ(Slots(d), "____");
  EXPECT_FALSE(d->PuzzleView()->backspaceButton->interactable());
  EXPECT_EQ(d->PuzzleData()->BlanksFilledState(), (std::vector<int32_t>{-1, -1, -1, -1}));
}

TEST_F(SpellBoardTest, EachFingerTypesOnlyTheTileItWasLiftedFrom) {
  MainSpellPuzzleDialog* d = Open();
  SpellLetterSelectView* r = Tile(d, u'r');
  SpellLetterSelectView* s = Tile(d, u's');
  const engine::Vector2 atR = qmtest::UIDriver::CenterOf(r->face->gameObject());
  const engine::Vector2 atS = qmtest::UIDriver::CenterOf(s->face->gameObject());
  const engine::Vector2 away{0, 300};
  // The game follows one finger; the board itself keeps each finger apart all the same.
  const bool multiTouch = engine::Input::multiTouchEnabled();
  engine::Input::SetMultiTouchEnabled(true);
  driver.Press(atR, 0);
  driver.Press(atS, 1);
  EXPECT_FLOAT_EQ(r->root->localScale().x, SpellLetterSelectView::PRESSED_SCALE);
  EXPECT_FLOAT_EQ(s->root->localScale().x, SpellLetterSelectView::PRESSED_SCALE);
  // Dragged off, the first tile shrinks back; lifted there, it types nothing.
  driver.MoveTo(away, 0);
  EXPECT_FLOAT_EQ(r->root->localScale().x, 1.0f);
  driver.Release(atS, 1);
  driver.Release(away, 0);
  EXPECT_EQ(Slots(d), "S___");
  EXPECT_TRUE(r->CanSelect());
  EXPECT_FALSE(s->CanSelect());
  EXPECT_TRUE(d->pressedLetterViews.empty());
  engine::Input::SetMultiTouchEnabled(multiTouch);
}

TEST_F(SpellBoardTest, AWrongWordTurnsRedAndGivesEveryTileBack) {
  MainSpellPuzzleDialog* d = Open();
  Type(d, u"sert");
  EXPECT_EQ(d->GetState(), State::WaitAnim);
  EXPECT_FALSE(d->IsTouchEnabled());
  StepSeconds(0.4);
  EXPECT_EQ(d->targetViews[0]->letterBg->color(), SpellLetterTargetView::WrongColor);
  StepSeconds(1.0);
  EXPECT_EQ(d->GetState(), State::Play);
  EXPECT_EQ(Slots(d), "____");
  EXPECT_EQ(FreeTiles(d), 5);
  EXPECT_EQ(d->continuousMisspellingCount, 1);
}

TEST_F(SpellBoardTest, AnExtraWordIsCountedAndItsUnneededTileLeavesTheRack) {
  MainSpellPuzzleDialog* d = Open();
  Type(d, u"tree");
  EXPECT_EQ(d->GetState(), State::WaitAnim);
  EXPECT_EQ(d->PuzzleData()->ExtraFound().count("tree"), 1u);
  StepSeconds(0.6);
  // Back to play with every tile returned, except the second e, which the blanks do not need.
  EXPECT_EQ(d->GetState(), State::Play);
  EXPECT_EQ(Slots(d), "____");
  EXPECT_EQ(FreeTiles(d), 4);
  EXPECT_EQ(d->PuzzleData()->ExclusionLettersIndex().size(), 1u);
  // The counter changes when the flyer reaches the button.
  StepSeconds(0.8);
  EXPECT_EQ(d->PuzzleView()->extraWordCountText->text(), "1");
  EXPECT_TRUE(d->PuzzleView()->dictionaryButton->gameObject()->activeSelf());
  // The word is still there to spell.
  Type(d, u"rest");
  EXPECT_EQ(d->GetState(), State::Finish);
}

TEST_F(SpellBoardTest, Hint1BombsSpareTilesThenRevealsAndTypesTheLeftmostBlank) {
  SetCoins(100);
  MainSpellPuzzleDialog* d = Open(2);
  ASSERT_EQ(d->selectViews.size(), 12u);
  Type(d, u"s");
  TapButton(d->PuzzleView()->hint1->boosterButton.Get());
  // 12 tiles for 4 blanks of a 5-letter word: 5 go, each under its own bomb; typed tiles come back.
  EXPECT_EQ(data->Coin(), 80);
  EXPECT_EQ(d->hint2Views.size(), 5u);
  EXPECT_FALSE(d->CanBackspace());
  StepSeconds(0.6);
  EXPECT_TRUE(d->hint2Views.empty());
  EXPECT_EQ(d->PuzzleData()->ExclusionLettersIndex().size(), 5u);
  StepSeconds(1.6);
  EXPECT_EQ(FreeTiles(d), 7);
  // At L + 2 tiles or fewer, one bomb a use.
  TapButton(d->PuzzleView()->hint1->boosterButton.Get());
  StepSeconds(2.2);
  EXPECT_EQ(FreeTiles(d), 6);
  TapButton(d->PuzzleView()->hint1->boosterButton.Get());
  StepSeconds(2.2);
  TapButton(d->PuzzleView()->hint1->boosterButton.Get());
  StepSeconds(2.2);
  EXPECT_EQ(FreeTiles(d), 4);
  // As many tiles as blanks: the leftmost blank is revealed and its tile flies in.
  TapButton(d->PuzzleView()->hint1->boosterButton.Get());
  EXPECT_EQ(d->hint1Views.size(), 1u);
  StepSeconds(1.0);
  EXPECT_TRUE(d->hint1Views.empty());
  EXPECT_EQ(Slots(d), "S__N_");
  EXPECT_TRUE(d->PuzzleData()->BlanksHintState()[0]);
  EXPECT_EQ(data->Coin(), 0);
  // Without coins or boosters the shop is asked for and nothing changes.
  TapButton(d->PuzzleView()->hint1->boosterButton.Get());
  EXPECT_EQ(shopOpens, 1);
  EXPECT_EQ(d->PuzzleData()->Hint1(), 5);
}

TEST_F(SpellBoardTest, Hint1TakesABoosterBeforeCoins) {
  SetCoins(100);
  data->AddBooster(BoosterType::SpellHint1, 1);
  MainSpellPuzzleDialog* d = Open(2);
  TapButton(d->PuzzleView()->hint1->boosterButton.Get());
  EXPECT_EQ(data->Coin(), 100);
  EXPECT_EQ(data->BoosterCount(BoosterType::SpellHint1), 0);
  EXPECT_EQ(d->hint2Views.size(), 5u);
}

TEST_F(SpellBoardTest, Hint2WaitsForATapAndPaysOnlyForARevealOnABlank) {
  SetCoins(100);
  MainSpellPuzzleDialog* d = Open(2);
  Type(d, u"st");
  AreaMask* mask = d->PuzzleView()->areaMask.Get();
  TapButton(d->PuzzleView()->hint2->boosterButton.Get());
  EXPECT_EQ(d->GetState(), State::WaitSelectTarget);
  EXPECT_TRUE(mask->gameObject()->activeSelf());
  EXPECT_EQ(Slots(d), "___N_");
  // A tap beside the slots cancels: nothing paid, the mask gone.
  driver.Tap({0, -900});
  EXPECT_EQ(d->GetState(), State::Play);
  EXPECT_FALSE(mask->gameObject()->activeSelf());
  EXPECT_EQ(data->Coin(), 100);
  // A tap on the fixed slot reveals nothing and costs nothing.
  TapButton(d->PuzzleView()->hint2->boosterButton.Get());
  TapSlot(d, 3);
  EXPECT_EQ(data->Coin(), 100);
  EXPECT_EQ(d->GetState(), State::Play);
  // A tap on a blank pays and reveals it once the effect has played.
  TapButton(d->PuzzleView()->hint2->boosterButton.Get());
  TapSlot(d, 2);
  EXPECT_EQ(data->Coin(), 70);
  EXPECT_TRUE(d->PuzzleData()->BlanksHintState()[2]);
  EXPECT_EQ(d->hint3Views.size(), 1u);
  StepSeconds(0.8);
  EXPECT_TRUE(d->hint3Views.empty());
  EXPECT_TRUE(d->targetViews[2]->hintText->gameObject()->activeSelf());
  EXPECT_EQ(d->targetViews[2]->hintText->text(), "O");
  // Hint2 does not type the letter: the player still does.
  EXPECT_EQ(Slots(d), "___N_");
  EXPECT_EQ(d->PuzzleData()->Hint2(), 1);
}

TEST_F(SpellBoardTest, APausedBoardComesBackWithItsTypedAndExcludedTiles) {
  SetCoins(100);
  MainSpellPuzzleDialog* d = Open(2);
  TapButton(d->PuzzleView()->hint1->boosterButton.Get());
  StepSeconds(2.2);
  Type(d, u"st");
  engine::Engine::Get().SetPaused(true);
  engine::Engine::Get().SetPaused(false);
  UIManager::Instance()->PopDialog(d);
  Step(5);
  d = Open(2);
  EXPECT_EQ(Slots(d), "ST_N_");
  EXPECT_EQ(FreeTiles(d), 5);
  EXPECT_TRUE(d->targetViews[2]->cursor->activeSelf());
  // Read once: the snapshot is gone.
  EXPECT_EQ(PuzzleManager::Instance()->TryGetSnapshotLevelId(PuzzleType::MainSpell), -1);
}

// A saved board whose tiles cannot spell its word (no s for "rest") is not resumed: the level
// starts afresh rather than on a board the player could never finish.
TEST_F(SpellBoardTest, ASavedBoardThatCannotBeFinishedGivesWayToAFreshOne) {
  qmtest::LogRecorder log;
  std::unique_ptr<SpellPuzzleData> fresh = SpellLevels::GetPuzzleData(1, 0);
  ASSERT_NE(fresh, nullptr);
  Nivra::Json snapshot = fresh->ToSnapshot();
  snapshot["selectLetters"] = "reete";
  snapshot["blanksFilledState"] = Nivra::Json::parse("[0, -1, -1, -1]");
  SpellPuzzleData damaged;
  damaged.FromSnapshot(snapshot);
  ASSERT_TRUE(PuzzleManager::Instance()->SaveSnapshot(PuzzleType::MainSpell, damaged));

  MainSpellPuzzleDialog* d = Open();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(log.Contains("cannot be finished: it starts afresh"));
  EXPECT_EQ(Slots(d), "____");
  Type(d, u"rest");
  EXPECT_EQ(d->GetState(), State::Finish) << "the fresh board spells its word";
}

}  // namespace

namespace {

// A word is judged once, when every blank holds a settled tile; a revealed letter is no tile, so a
// wrong tile on it spells a wrong word, and a right word is recorded as the target.
TEST_F(SpellBoardTest, AWordIsJudgedOnceOnItsSettledTilesAndARightOneRecordsTheTarget) {
  SetCoins(200);
  // The level afresh: the hint's snapshot is left behind.
  auto reopen = [this] {
    UIManager::Instance()->ClearAllDialogs(false);
    Step(2);
    PuzzleManager::Instance()->ClearSnapshot(PuzzleType::MainSpell);
    return Open();
  };
  // Hint2 shows the R of "rest"; an E typed over it does not make "eest" right.
  MainSpellPuzzleDialog* d = Open();
  TapButton(d->PuzzleView()->hint2->boosterButton.Get());
  TapSlot(d, 0);
  StepSeconds(0.8);
  ASSERT_TRUE(d->PuzzleData()->BlanksHintState()[0]);
  Type(d, u"eest");
  EXPECT_EQ(d->GetState(), State::WaitAnim);
  EXPECT_EQ(d->continuousMisspellingCount, 1);
  const auto& hinted = d->PuzzleData()->WordFound();
  EXPECT_EQ(std::count(hinted.begin(), hinted.end(), "eest"), 0);

  // Hint1 (after its bomb) types the R while it flies in; the rest typed meanwhile waits for it.
  d = reopen();
  TapButton(d->PuzzleView()->hint1->boosterButton.Get());
  StepSeconds(2.5);
  ASSERT_EQ(FreeTiles(d), 4);
  TapButton(d->PuzzleView()->hint1->boosterButton.Get());
  ASSERT_EQ(d->hint1Views.size(), 1u);
  Type(d, u"tse");
  EXPECT_EQ(d->continuousMisspellingCount, 0) << "not judged while the R is in the air";
  StepSeconds(1.0);
  EXPECT_EQ(d->continuousMisspellingCount, 1) << "judged once, when it landed";

  // The right word clears the blank with the target recorded once.
  d = reopen();
  Type(d, u"rest");
  EXPECT_EQ(d->GetState(), State::Finish);
  const auto& found = d->PuzzleData()->WordFound();
  EXPECT_EQ(std::count(found.begin(), found.end(), "rest"), 1);
}

}  // namespace
