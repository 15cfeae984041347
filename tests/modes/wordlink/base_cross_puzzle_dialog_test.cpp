#include "modes/wordlink/base_cross_puzzle_dialog.h"

#include <gtest/gtest.h>

#include "core/file_util_ex.h"
#include "data/puzzle_manager.h"
#include "engine/ui/rect_transform.h"
#include "runtime/level_clear_rewards.h"
#include "support/full_disk.h"
#include "support/log_recorder.h"
#include "word_link_screen_fixture.h"

namespace {

using State = BaseCrossPuzzleDialog::State;
using Json = Nivra::Json;

// C A T
// O . O
// W
// CAT across, COW down (its cells carry coins) and TO down; the wheel holds C A T O W.
Json CatCowTo() {
  return Json{{"letters", "CATOW"}, {"w", 3}, {"h", 3}, {"answers", {"0:0:0:CAT:0", "0:0:1:COW:1", "2:0:1:TO:0"}}};
}

// The tuning row's coins of a letter cell.
constexpr int LEVEL_REWARD_COIN = 5;
constexpr int CELL_COINS = 4;

class CrossScreenTest : public qmtest::WordLinkScreenTest {
 protected:
  CrossScreenTest() : WordLinkScreenTest({{LEVEL_EXTRA_COIN, 5}, {LEVEL_REWARD_COIN, CELL_COINS}}) {
    WordLinkLevels::SetLevels(PuzzleType::MainCross, {CatCowTo(), CatCowTo()});
    words = {"CAT", "COW", "TO", "ACT", "TOW"};
  }
  MainCrossPuzzleDialog* OpenCross(int level = 1) { return Open<MainCrossPuzzleDialog>(level); }
  SelectAreaView* Wheel(MainCrossPuzzleDialog* d) { return d->PuzzleView()->selectAreaView.Get(); }
  CrossLetterTargetView* Cell(MainCrossPuzzleDialog* d, int x, int y) { return d->GetLetterTargetView(x, y); }
  bool Spelled(MainCrossPuzzleDialog* d, int x, int y) {
    CrossLetterTargetView* cell = Cell(d, x, y);
    return cell && cell->GetSpellState() == CrossLetterTargetView::SpellState::Spelled &&
           cell->filledRoot->activeSelf();
  }
  // The wheel's letters are C A T O W in this order.
  enum { C, A, T, O, W };
};

TEST_F(CrossScreenTest, GridIsCentredOnItsRootWithAViewForEveryCellOnly) {
  MainCrossPuzzleDialog* d = OpenCross();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetState(), State::Play);
  EXPECT_EQ(d->AllTargetLetters().size(), 6u);
  EXPECT_EQ(Cell(d, 1, 1), nullptr) << "a blank square";
  EXPECT_EQ(Cell(d, 1, 2), nullptr);
  const float s = d->TargetLetterSize();
  ASSERT_GT(s, 0.0f);
  // Column 0 is left of the centre, row 0 above it; x grows right, y down.
  EXPECT_EQ(Cell(d, 0, 0)->transform()->localPosition(), (engine::Vector3{-s, s, 0}));
  EXPECT_EQ(Cell(d, 2, 1)->transform()->localPosition(), (engine::Vector3{s, 0, 0}));
  EXPECT_FLOAT_EQ(d->TargetLetterScale(), 1.0f) << "a small grid is never enlarged";
  EXPECT_EQ(Cell(d, 0, 2)->letterText->text(), "W");
  // The coin cells of COW show their coins on a level not cleared before.
  EXPECT_TRUE(Cell(d, 0, 1)->coinImg->gameObject()->activeSelf());
  EXPECT_FALSE(Cell(d, 1, 0)->coinImg->gameObject()->activeSelf());
}

TEST_F(CrossScreenTest, GridTooBigForItsRootIsScaledByTheTighterSide) {
  struct Case {
    int w, h;
    float rootW, rootH;
    float scale;  // in cells that fit: the root's side / the grid's side
  };
  // The root is 980 x 760; a cell is 120.
  const Case cases[] = {
      {3, 3, 980, 760, 1.0f}, {4, 10, 980, 760, 760.0f / 1200.0f}, {12, 4, 980, 760, 980.0f / 1440.0f}};
  for (const Case& c : cases) {
    std::vector<std::string> answers;
    for (int x = 0; x < c.w; ++x)
      answers.push_back(std::to_string(x) + ":0:1:" + std::string(static_cast<std::size_t>(c.h), 'A') + ":0");
    WordLinkLevels::SetLevels(PuzzleType::MainCross,
                              {Json{{"letters", "AB"}, {"w", c.w}, {"h", c.h}, {"answers", answers}}});
    UIManager::Instance()->ClearAllDialogs(false);
    MainCrossPuzzleDialog* d = OpenCross();
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->TargetLetterScale(), c.scale, 1e-4) << c.w << "x" << c.h;
    EXPECT_NEAR(d->PuzzleView()->targetDisplayRoot->localScale().x, c.scale, 1e-4);
  }
}

TEST_F(CrossScreenTest, DragOverTheWheelSpellsTheAnswerIntoItsCells) {
  MainCrossPuzzleDialog* d = OpenCross();
  ASSERT_NE(d, nullptr);
  DragLetters(Wheel(d), {C, A, T});
  EXPECT_EQ(d->GetState(), State::Play) << "the next word may be linked at once";
  EXPECT_EQ(Count("e_link_right"), 1);
  EXPECT_EQ(Count("e_game_char_select_03"), 1);
  EXPECT_TRUE(d->Model()->IsAnswerFilled(d->PuzzleData()->Answers()[0]));
  EXPECT_FALSE(Spelled(d, 2, 0)) << "the letters are still flying";
  EXPECT_EQ(d->FlyingLetterCount(), 0u) << "they leave after 0.2 s";
  StepSeconds(0.35);
  EXPECT_EQ(d->FlyingLetterCount(), 3u);
  StepSeconds(1.0);
  EXPECT_TRUE(Spelled(d, 0, 0) && Spelled(d, 1, 0) && Spelled(d, 2, 0));
  EXPECT_FALSE(Spelled(d, 0, 1));
  EXPECT_EQ(d->FlyingLetterCount(), 0u);
  EXPECT_EQ(d->EncIndex(), 1);
  EXPECT_EQ(Wheel(d)->LinkedLetterViews().size(), 0u) << "the wheel lets go of the word";
}

// A line per linked letter is a detail line (QM_LOG=debug), kept off a player's console.
TEST_F(CrossScreenTest, LinkedLettersAreLoggedOnlyAsDetailLines) {
  MainCrossPuzzleDialog* d = OpenCross();
  ASSERT_NE(d, nullptr);
  const engine::LogLevel filter = engine::Log::Filter();
  for (engine::LogLevel level : {engine::LogLevel::Info, engine::LogLevel::Debug}) {
    engine::Log::SetFilter(level);
    qmtest::LogRecorder log;
    DragLetters(Wheel(d), {A, C, T});
    EXPECT_EQ(log.Contains("OnSelect"), level == engine::LogLevel::Debug);
  }
  engine::Log::SetFilter(filter);
}

TEST_F(CrossScreenTest, WheelChainStepsBackOnlyOverTheLetterBeforeTheLast) {
  MainCrossPuzzleDialog* d = OpenCross();
  ASSERT_NE(d, nullptr);
  const auto views = Wheel(d)->LetterViews();
  auto at = [&](int i) { return qmtest::UIDriver::CenterOf(views[static_cast<std::size_t>(i)]->gameObject()); };
  driver.Press(at(T));
  driver.MoveTo(at(O));
  driver.MoveTo(at(W));
  EXPECT_EQ(d->LinkedChars(), (std::vector<char16_t>{u'T', u'O', u'W'}));
  driver.MoveTo(at(T));  // not the one before the last: nothing changes
  EXPECT_EQ(d->LinkedChars().size(), 3u);
  sounds.clear();
  driver.MoveTo(at(O));
  EXPECT_EQ(d->LinkedChars(), (std::vector<char16_t>{u'T', u'O'}));
  EXPECT_EQ(sounds, std::vector<std::string>{"e_game_char_select_02"});
  EXPECT_EQ(views[W]->GetState(), BaseLetterSelectView::State::Unlinked);
  // A second finger neither starts a chain nor moves the line.
  const auto line = Wheel(d)->LinePoints();
  driver.Press(at(C), 1);
  driver.MoveTo(at(A), 1);
  EXPECT_EQ(Wheel(d)->LinePoints(), line);
  driver.Release(at(A), 1);
  driver.Release(at(O));
  EXPECT_TRUE(d->Model()->IsAnswerFilled(d->PuzzleData()->Answers()[2])) << "TO was judged";
}

TEST_F(CrossScreenTest, OtherOutcomesOfALinkedWord) {
  MainCrossPuzzleDialog* d = OpenCross();
  ASSERT_NE(d, nullptr);
  // One letter: not judged, the preview goes at once.
  DragLetters(Wheel(d), {C});
  EXPECT_EQ(Count("e_game_word_failed"), 0);
  // An extra word: its letters fly to the extra-word button, the count follows the last one.
  DragLetters(Wheel(d), {A, C, T});
  EXPECT_EQ(Count("e_game_word_bonus"), 1);
  EXPECT_EQ(Count("e_game_word_piggybank"), 1);
  StepSeconds(1.2);
  EXPECT_EQ(d->PuzzleView()->extraWordCountText->text(), "1");
  // The same extra word again: the prompt, nothing added.
  DragLetters(Wheel(d), {A, C, T});
  EXPECT_EQ(prompts.size(), 1u);
  EXPECT_EQ(d->PuzzleData()->ExtraFound().size(), 1u);
  // A streak, then a wrong word ends it.
  DragLetters(Wheel(d), {C, A, T});
  StepSeconds(1.5);
  EXPECT_EQ(d->EncIndex(), 1);
  DragLetters(Wheel(d), {W, A, T});
  EXPECT_EQ(Count("e_game_word_failed"), 1);
  EXPECT_EQ(d->EncIndex(), 0);
  // The answer again: its cells shake, the streak stays.
  DragLetters(Wheel(d), {C, A, T});
  EXPECT_EQ(Count("e_game_word_repeat"), 2);
}

TEST_F(CrossScreenTest, LastAnswerClearsTheLevelAndRecordsAFirstPass) {
  MainCrossPuzzleDialog* d = OpenCross();
  ASSERT_NE(d, nullptr);
  const int coins = data->Coin();
  DragLetters(Wheel(d), {C, A, T});
  StepSeconds(1.5);
  DragLetters(Wheel(d), {T, O});
  StepSeconds(1.5);
  DragLetters(Wheel(d), {C, O, W});
  EXPECT_EQ(d->GetState(), State::Finish);
  EXPECT_FALSE(d->IsTouchEnabled());
  StepSeconds(6.0);
  ASSERT_EQ(clears.size(), 1u);
  EXPECT_EQ(clears[0].type, PuzzleType::MainCross);
  EXPECT_EQ(clears[0].level, 1);
  EXPECT_TRUE(clears[0].firstPass);
  EXPECT_EQ(WordLinkLevels::GetRecord(PuzzleType::MainCross)->MaxClearLevel(), 1);
  // COW's O and W carry coins; its C belongs to CAT, which came first.
  EXPECT_EQ(data->Coin(), coins + 2 * CELL_COINS);
  EXPECT_EQ(Count("e_level_clear"), 1);
}

TEST_F(CrossScreenTest, SnapshotIsSavedOnlyWhileTheLevelIsInPlay) {
  MainCrossPuzzleDialog* d = OpenCross();
  ASSERT_NE(d, nullptr);
  PuzzleManager* puzzles = PuzzleManager::Instance();
  DragLetters(Wheel(d), {C, A, T});
  Pause();
  EXPECT_EQ(puzzles->TryGetSnapshotLevelId(PuzzleType::MainCross), 1);
  puzzles->ClearSnapshot(PuzzleType::MainCross);

  // Reopened from it: CAT's cells spelled at once, no coins shown on a cleared level.
  StepSeconds(1.5);
  Pause();
  WordLinkLevels::GetRecord(PuzzleType::MainCross)->PassLevel(1);
  UIManager::Instance()->ClearAllDialogs(false);
  Step(2);
  d = OpenCross();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(Spelled(d, 0, 0) && Spelled(d, 2, 0));
  EXPECT_FALSE(Cell(d, 0, 1)->coinImg->gameObject()->activeSelf());
  EXPECT_EQ(puzzles->TryGetSnapshotLevelId(PuzzleType::MainCross), -1) << "read once";

  DragLetters(Wheel(d), {T, O});
  DragLetters(Wheel(d), {C, O, W});
  ASSERT_EQ(d->GetState(), State::Finish);
  Pause();
  EXPECT_EQ(puzzles->TryGetSnapshotLevelId(PuzzleType::MainCross), -1);
}

}  // namespace

namespace {

// A level that is missing, or whose grid cannot be built (CAT runs out of its two columns),
// gives a message and the way back to the hall; the board takes no drag meanwhile.
TEST_F(CrossScreenTest, AnUnplayableLevelSaysSoAndGoesBackToTheHall) {
  int hallRequests = 0;
  listeners.push_back(EventManager::Instance()->Listen<SceneEvents::SwitchToGameHallDialog>(
      [&](const SceneEvents::SwitchToGameHallDialog&) { ++hallRequests; }));
  const Json clash{{"letters", "CAT"}, {"w", 2}, {"h", 1}, {"answers", {"0:0:0:CAT:0"}}};
  struct Case {
    PuzzleType type;
    int level;
    const char* what;
  };
  WordLinkLevels::SetLevels(PuzzleType::MainCross, {CatCowTo(), clash});
  WordLinkLevels::SetLevels(PuzzleType::MainConnect, {Json{{"letters", "tone"}, {"answers", {"one:0"}}}});
  const Case cases[] = {{PuzzleType::MainCross, 2, "a Cross grid that does not build"},
                        {PuzzleType::MainCross, 7, "a missing Cross level"},
                        {PuzzleType::MainConnect, 4, "a missing Connect level"}};
  for (const Case& c : cases) {
    hallRequests = 0;
    prompts.clear();
    UIManager::Instance()->ClearAllDialogs(false);
    Step();
    WordLinkPuzzleDialog* d = c.type == PuzzleType::MainCross
                                  ? static_cast<WordLinkPuzzleDialog*>(Open<MainCrossPuzzleDialog>(c.level))
                                  : static_cast<WordLinkPuzzleDialog*>(Open<MainConnectPuzzleDialog>(c.level));
    ASSERT_NE(d, nullptr) << c.what;
    EXPECT_EQ(hallRequests, 1) << c.what;
    EXPECT_EQ(prompts.size(), 1u) << c.what;
    EXPECT_FALSE(d->IsOperable()) << c.what;
    SelectAreaView* wheel = d->WordLinkView()->selectAreaView.Get();
    if (wheel && wheel->LetterViews().size() >= 3) DragLetters(wheel, {0, 1, 2});
    StepSeconds(3.0);
  }
}

// What a level pays is paid and saved the moment it is won, not when its flight lands or the screen
// goes: a player who leaves at once keeps the letter coins, the hint's coin, the extra word's coins
// and the clear, and nothing is paid twice.
TEST_F(CrossScreenTest, CoinsAndTheClearAreBookedTheMomentTheyAreWon) {
  data->AddBooster(BoosterType::CrossHint2, 1);
  MainCrossPuzzleDialog* d = OpenCross();
  ASSERT_NE(d, nullptr);
  PuzzleManager* puzzles = PuzzleManager::Instance();
  const int coins = data->Coin();
  DragLetters(Wheel(d), {A, C, T});  // an extra word
  DragLetters(Wheel(d), {C, A, T});
  StepSeconds(1.5);
  // Hint2 on COW's O: its coin is paid as the cell is revealed.
  driver.TapOn(d->PuzzleView()->hint2->boosterButton.Get());
  d->DoHint2(Cell(d, 0, 1));
  EXPECT_EQ(data->Coin(), coins + CELL_COINS);
  StepSeconds(1.5);
  DragLetters(Wheel(d), {T, O});
  StepSeconds(1.5);
  DragLetters(Wheel(d), {C, O, W});
  // W's coin, the extra word's five and the pass, before any flight or the level-clear screen.
  EXPECT_EQ(data->Coin(), coins + 2 * CELL_COINS + 5);
  EXPECT_EQ(WordLinkLevels::GetRecord(PuzzleType::MainCross)->MaxClearLevel(), 1);
  EXPECT_EQ(puzzles->TryGetSnapshotLevelId(PuzzleType::MainCross), -1);
  // The player leaves at once: the flights that were to show it all pay nothing more.
  UIManager::Instance()->ClearAllDialogs(false);
  StepSeconds(6.0);
  EXPECT_EQ(data->Coin(), coins + 2 * CELL_COINS + 5);
  EXPECT_TRUE(clears.empty());
}

// The board's snapshot and the player data are two writes. A kill between them neither loses a
// letter coin (the board written, the coins not: they are paid as the board resumes) nor pays one
// twice (the coins written, the board not: its letters won again pay nothing more).
TEST_F(CrossScreenTest, AKillBetweenTheBoardAndTheCoinsNeitherLosesNorRepeatsALetterCoin) {
  PuzzleManager* puzzles = PuzzleManager::Instance();
  auto restart = [this] {
    UIManager::Instance()->ClearAllDialogs(false);
    Step(2);
  };

  // Level 1: the board reaches the disk with COW's coins, the player data is killed before it.
  MainCrossPuzzleDialog* d = OpenCross(1);
  ASSERT_NE(d, nullptr);
  DragLetters(Wheel(d), {C, A, T});
  StepSeconds(1.5);
  const int coins = data->Coin();
  const Json before = data->ToJSON();
  DragLetters(Wheel(d), {C, O, W});
  ASSERT_EQ(data->Coin(), coins + 2 * CELL_COINS);
  ASSERT_EQ(puzzles->TryGetSnapshotLevelId(PuzzleType::MainCross), 1);
  ASSERT_TRUE(data->FromJSON(&before));
  restart();
  d = OpenCross(1);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(Spelled(d, 0, 2)) << "resumed with COW";
  EXPECT_EQ(data->Coin(), coins + 2 * CELL_COINS) << "paid as the board resumed";
  restart();

  // Level 2: the coins reach the disk, the board's write is refused and the game killed.
  d = OpenCross(2);
  ASSERT_NE(d, nullptr);
  DragLetters(Wheel(d), {C, A, T});
  StepSeconds(1.5);
  Pause();
  const int paid = data->Coin();
  {
    qmtest::FullDisk disk;
    DragLetters(Wheel(d), {C, O, W});
    ASSERT_EQ(data->Coin(), paid + 2 * CELL_COINS);
    restart();
  }
  d = OpenCross(2);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(Spelled(d, 0, 0) && !Spelled(d, 0, 2)) << "resumed with CAT only";
  DragLetters(Wheel(d), {C, O, W});
  EXPECT_EQ(data->Coin(), paid + 2 * CELL_COINS) << "COW's coins are not paid twice";
}

// A disk refusing writes at the clear: the clear waits for the player data, so its record is not
// written before it; once the retries have written the player data, the next run puts the clear
// into the record from it.
TEST_F(CrossScreenTest, ARefusedWriteAtTheClearIsHeardAndTheRecordFollowsThePlayerData) {
  qmtest::LogRecorder log;
  MainCrossPuzzleDialog* d = OpenCross(1);
  ASSERT_NE(d, nullptr);
  qmtest::FullDisk disk;
  DragLetters(Wheel(d), {C, A, T});
  StepSeconds(1.5);
  DragLetters(Wheel(d), {T, O});
  StepSeconds(1.5);
  DragLetters(Wheel(d), {C, O, W});
  ASSERT_EQ(d->GetState(), State::Finish);
  EXPECT_TRUE(log.Contains("the clear of level 1 is not booked"));
  WordLinkLevels::Reset();
  EXPECT_EQ(WordLinkLevels::GetRecord(PuzzleType::MainCross)->MaxClearLevel(), 0);
  disk.SetFull(false);
  EXPECT_EQ(FileUtilEx::RetryFailedSaves(), 0u);
  LevelClearRewards::SettleAfterKill();
  WordLinkLevels::Reset();
  EXPECT_EQ(WordLinkLevels::GetRecord(PuzzleType::MainCross)->MaxClearLevel(), 1);
}

}  // namespace
