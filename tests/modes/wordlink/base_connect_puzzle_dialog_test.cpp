/*
 * Drives the Connect screen with drags over its letter wheel and taps on its buttons, then reads
 * the outcome from the dialog, its model and the player's coins. The fixture's constructor
 * installs one level as level 1 before a test opens the dialog, so a test that needs other answers
 * has to replace the levels and close the open dialogs first. Spelled letters, the shuffle and the
 * level clear run over time, so the tests step the clock before they look at what those leave
 * behind.
 */
#include "modes/wordlink/base_connect_puzzle_dialog.h"

#include <gtest/gtest.h>

#include "data/puzzle_manager.h"
#include "word_link_screen_fixture.h"

namespace {

using State = BaseConnectPuzzleDialog::State;
using Json = Nivra::Json;

// An answer is written "word:coin". A coin value above zero puts coins on the word's letters, so
// "ton:1" has three coin slots and "one:0" has none.
Json Level(const std::string& letters, std::vector<std::string> answers) {
  return Json{{"letters", letters}, {"answers", answers}};
}

class ConnectScreenTest : public qmtest::WordLinkScreenTest {
 protected:
  ConnectScreenTest() {
    // Lower-case letters: the rows compare without regard to case and show upper case.
    WordLinkLevels::SetLevels(PuzzleType::MainConnect, {Level("tone", {"one:0", "ton:1", "note:0"})});
    words = {"ONE", "TON", "NOTE", "NET", "TEN"};
  }
  MainConnectPuzzleDialog* OpenConnect() { return Open<MainConnectPuzzleDialog>(1); }
  SelectAreaView* Wheel(MainConnectPuzzleDialog* d) { return d->PuzzleView()->selectAreaView.Get(); }
  // A missing slot fails the test with its indices but gives a zero vector instead of
  // dereferencing null, so the remaining slots are still compared.
  engine::Vector3 SlotAt(MainConnectPuzzleDialog* d, int answer, int letter) {
    ConnectLetterTargetView* slot = d->GetLetterTargetView(answer, letter);
    EXPECT_NE(slot, nullptr) << answer << "," << letter;
    return slot ? slot->transform()->localPosition() : engine::Vector3{};
  }
  bool RowSpelled(MainConnectPuzzleDialog* d, int answer) {
    for (const auto& slot : d->TargetViews()[static_cast<std::size_t>(answer)])
      if (!slot->IsSpelledShown()) return false;
    return true;
  }
  // Indices into the wheel's letters, in the order of the level's "tone": {N, O, T, E} is 2, 1, 0,
  // 3 and spells NOTE.
  enum { T, O, N, E };
};

// Slot positions are centres around the content's middle. Five rows are 4 * 240 + 200 = 1160 high,
// so height sets the scale. Groups of 4 and 3 letters are 800 + 100 + 600 = 1500 wide, so width
// does: the left edge is -750, the first slot's centre -650, and the second group's first centre
// -750 + 900 + 100 = 250.
TEST_F(ConnectScreenTest, RowsAreGroupedIntoColumnsAndScaledToTheirArea) {
  struct Case {
    std::vector<std::string> answers;
    float scale;
    // (answer, letter, x, y) of some slots, in the content's units.
    std::vector<std::tuple<int, int, float, float>> slots;
  };
  // The content is 980 x 760; a slot is 200, groups 100 apart, rows 240 apart.
  const Case cases[] = {
      // One group of 5: every row centred on the longest (4 letters); 1160 high.
      {{"one:0", "note:0", "ton:0", "ten:0", "net:0"},
       760.0f / 1160.0f,
       {{0, 0, -200, 480}, {1, 0, -300, 240}, {4, 2, 200, -480}}},
      // Two groups of 3 (the first 4 letters wide): rows start at their group's left edge; 1500 wide.
      {{"one:0", "note:0", "ton:0", "ten:0", "net:0", "toe:0"},
       980.0f / 1500.0f,
       {{0, 0, -650, 240}, {1, 3, -50, 0}, {3, 0, 250, 240}, {5, 2, 650, -240}}},
      // Groups of 4, 4 and 3, tops aligned.
      {{"one:0", "ton:0", "ten:0", "net:0", "toe:0", "one:0", "ton:0", "ten:0", "net:0", "toe:0", "one:0"},
       980.0f / 2000.0f,
       {{0, 0, -900, 360}, {4, 0, -200, 360}, {8, 0, 500, 360}, {10, 2, 900, -120}}},
  };
  for (const Case& c : cases) {
    WordLinkLevels::SetLevels(PuzzleType::MainConnect, {Level("tone", c.answers)});
    UIManager::Instance()->ClearAllDialogs(false);
    MainConnectPuzzleDialog* d = OpenConnect();
    ASSERT_NE(d, nullptr);
    EXPECT_NEAR(d->TargetLetterScale(), c.scale, 1e-4) << c.answers.size() << " answers";
    for (auto [answer, letter, x, y] : c.slots) {
      const engine::Vector3 p = SlotAt(d, answer, letter);
      EXPECT_FLOAT_EQ(p.x, x) << c.answers.size() << " answers, slot " << answer << "," << letter;
      EXPECT_FLOAT_EQ(p.y, y) << c.answers.size() << " answers, slot " << answer << "," << letter;
    }
  }
}

TEST_F(ConnectScreenTest, DragSpellsTheAnswerIntoItsRowAndTheLastOneClearsTheLevel) {
  MainConnectPuzzleDialog* d = OpenConnect();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetLetterTargetView(2, 3)->letterValue->text(), "E");
  DragLetters(Wheel(d), {O, N, E});
  StepSeconds(1.2);
  EXPECT_TRUE(RowSpelled(d, 0));
  EXPECT_FALSE(RowSpelled(d, 1));
  // Read after ONE has landed, so the difference below is what TON alone pays.
  const int coins = data->Coin();
  DragLetters(Wheel(d), {T, O, N});
  StepSeconds(1.2);
  EXPECT_EQ(data->Coin(), coins + 3 * BaseConnectPuzzleDialog::LETTER_COIN) << "TON's three coin slots";
  EXPECT_EQ(d->EncIndex(), 2);
  DragLetters(Wheel(d), {N, O, T, E});
  // The last answer finishes the board as its drag ends; the recorded clear is looked at only
  // after the closing animations have had time to run.
  EXPECT_EQ(d->GetState(), State::Finish);
  StepSeconds(3.0);
  ASSERT_EQ(clears.size(), 1u);
  EXPECT_EQ(clears[0].type, PuzzleType::MainConnect);
  EXPECT_TRUE(clears[0].firstPass);
}

TEST_F(ConnectScreenTest, ShuffleHoldsTheWheelAndTheSnapshotUntilItEnds) {
  MainConnectPuzzleDialog* d = OpenConnect();
  ASSERT_NE(d, nullptr);
  PuzzleManager* puzzles = PuzzleManager::Instance();
  const auto before = Wheel(d)->LetterPositions();
  driver.TapOn(d->PuzzleView()->shuffleButton.Get());
  EXPECT_EQ(d->GetState(), State::WaitAnim);
  Pause();
  EXPECT_EQ(puzzles->TryGetSnapshotLevelId(PuzzleType::MainConnect), -1) << "no snapshot while shuffling";
  DragLetters(Wheel(d), {O, N, E});
  EXPECT_FALSE(d->Model()->IsAnswerFilled(d->PuzzleData()->Answers()[0])) << "the wheel takes no drag";
  StepSeconds(0.6);
  EXPECT_EQ(d->GetState(), State::Play);
  // Every letter went to the slot the shuffle gave it.
  const auto after = Wheel(d)->LetterPositions();
  const auto views = Wheel(d)->LetterViews();
  // View i has to rest on position i: the order of the views stays and their positions are what
  // the shuffle changes.
  for (std::size_t i = 0; i < views.size(); ++i) {
    const engine::Vector3 p = views[i]->transform()->localPosition();
    EXPECT_NEAR(p.x, after[i].x, 0.01f);
    EXPECT_NEAR(p.y, after[i].y, 0.01f);
  }
  // The shuffle may only hand the old positions round. Two letters on one spot or a new spot would
  // fail here, while an order that happens to be unchanged passes.
  EXPECT_TRUE(std::is_permutation(before.begin(), before.end(), after.begin(),
                                  [](engine::Vector2 a, engine::Vector2 b) { return a.x == b.x && a.y == b.y; }));
  Pause();
  EXPECT_EQ(puzzles->TryGetSnapshotLevelId(PuzzleType::MainConnect), 1);
}

}  // namespace

namespace {

TEST_F(ConnectScreenTest, ARecycledSlotLeavesItsPulseBehind) {
  MainConnectPuzzleDialog* d = OpenConnect();
  ASSERT_NE(d, nullptr);
  ConnectLetterTargetView* slot = d->GetLetterTargetView(0, 0);
  ASSERT_NE(slot, nullptr);
  // The pulse is cut off after 0.1 s by the recycling. If it kept running, it would go on scaling
  // the slot for its next user.
  slot->BeLast();
  StepSeconds(0.1);
  slot->Recycle();
  ConnectLetterTargetView* again =
      ConnectLetterTargetView::Create(d->PuzzleView()->flyRoot.Get(), {0, 0, 0}, engine::Color::White(), 0);
  // With a different slot the scale check below would prove nothing about the old pulse, so the
  // test stops here.
  ASSERT_EQ(again, slot) << "the pool hands the same slot out again";
  StepSeconds(0.5);
  EXPECT_FLOAT_EQ(again->root->localScale().x, 1.0f);
  again->Recycle();
}

}  // namespace
