/*
 * Taps the hint buttons of the Cross and Connect word puzzles and checks what each hint costs,
 * when the coins leave the balance and when its letter appears. The fixture installs tiny levels,
 * four different prices and a word list before a screen opens, and listens for coin-cost and
 * ad-offer events. Each test sets a balance, opens a dialog, taps and steps time. Payment is
 * checked right after the tap and the letters after a wait, because a revealed letter is expected
 * only once its marker has landed.
 */
#include <gtest/gtest.h>

#include "core/bi_events.h"
#include "core/event_manager.h"
#include "core/scene_events.h"
#include "engine/particles/particle_system.h"
#include "ui/area_mask.h"
#include "word_link_screen_fixture.h"

namespace {

using Json = Nivra::Json;
using CrossState = BaseCrossPuzzleDialog::State;

// Columns of the tuning row.
enum { CROSS_HINT1_COST = 9, CROSS_HINT2_COST = 10, CROSS_HINT3_COST = 11, CONNECT_HINT1_COST = 12 };

// C A T
// O . O
// W
Json CatCowTo() {
  // An answer starts with column:row:direction:word, where direction 0 runs across and 1 runs
  // down. So 2:0:1:TO starts on CAT's T and puts its O at column 2, row 1. The order of `letters`
  // matters too: DragLetters takes places in it, so {0, 3, 4} spells COW.
  return Json{{"letters", "CATOW"}, {"w", 3}, {"h", 3}, {"answers", {"0:0:0:CAT:0", "0:0:1:COW:0", "2:0:1:TO:0"}}};
}

class WordLinkHintsTest : public qmtest::WordLinkScreenTest {
 protected:
  // The four prices differ, so the balance left tells which hint was charged: 100 coins become 60
  // after Hint2 and 50 after Hint3.
  WordLinkHintsTest()
      : WordLinkScreenTest(
            {{CROSS_HINT1_COST, 30}, {CROSS_HINT2_COST, 40}, {CROSS_HINT3_COST, 50}, {CONNECT_HINT1_COST, 60}}) {
    WordLinkLevels::SetLevels(PuzzleType::MainCross, {CatCowTo()});
    WordLinkLevels::SetLevels(PuzzleType::MainConnect, {Json{{"letters", "TONE"}, {"answers", {"ONE:0", "TON:0"}}}});
    // The lookup installed by the base fixture reads `words` when it is called, so filling the set
    // after the base constructor is enough.
    words = {"CAT", "COW", "TO", "ONE", "TON"};
    auto* bus = EventManager::Instance();
    listeners.push_back(
        bus->Listen<BIEvents::LogCoinCost>([this](const BIEvents::LogCoinCost& e) { costs.push_back(e.num); }));
    listeners.push_back(bus->Listen<SceneEvents::OpenRewardedAdToCoinDialog>(
        [this](const SceneEvents::OpenRewardedAdToCoinDialog&) { ++adOffers; }));
  }
  // Cells showing a letter a hint gave: hinted, or spelled when the hints completed their answer
  // (the letters are picked at random, so two may finish TO).
  int Revealed(MainCrossPuzzleDialog* d) {
    int n = 0;
    for (const auto& cell : d->AllTargetLetters())
      if (cell->GetSpellState() != CrossLetterTargetView::SpellState::Empty) ++n;
    return n;
  }
  std::vector<int> costs;
  int adOffers = 0;
};

TEST_F(WordLinkHintsTest, Hint1UsesABoosterFirstThenCoinsAndOpensTheOfferWhenTooPoor) {
  data->AddBooster(BoosterType::CrossHint1, 1);
  SetCoins(40);
  MainCrossPuzzleDialog* d = Open<MainCrossPuzzleDialog>();
  ASSERT_NE(d, nullptr);
  BoosterView* button = d->PuzzleView()->hint1.Get();
  EXPECT_TRUE(button->countRoot->activeSelf()) << "the booster held shows on the button";

  driver.TapOn(button->boosterButton.Get());
  EXPECT_EQ(data->BoosterCount(BoosterType::CrossHint1), 0);
  EXPECT_EQ(data->Coin(), 40);
  EXPECT_TRUE(costs.empty()) << "a booster sends no coin cost";
  EXPECT_TRUE(button->priceRoot->activeSelf()) << "the button shows the price now";
  EXPECT_EQ(Revealed(d), 0) << "the marker is still flying";
  StepSeconds(1.5);
  EXPECT_EQ(Revealed(d), 1);
  EXPECT_EQ(d->LiveHintMarkers(), 0u);

  driver.TapOn(button->boosterButton.Get());
  EXPECT_EQ(data->Coin(), 10);
  EXPECT_EQ(costs, std::vector<int>{30});
  StepSeconds(1.5);
  EXPECT_EQ(Revealed(d), 2);

  // 40 - 30 left 10 coins, less than the next 30, so this tap offers an ad instead of charging.
  driver.TapOn(button->boosterButton.Get());
  EXPECT_EQ(adOffers, 1);
  EXPECT_EQ(data->Coin(), 10);
  StepSeconds(1.5);
  EXPECT_EQ(Revealed(d), 2) << "nothing revealed unpaid";
}

TEST_F(WordLinkHintsTest, Hint2IsPaidAtTheTapOnACellAndDisarmedByATapElsewhere) {
  SetCoins(100);
  MainCrossPuzzleDialog* d = Open<MainCrossPuzzleDialog>();
  ASSERT_NE(d, nullptr);
  AreaMask* mask = d->PuzzleView()->areaMask.Get();
  driver.TapOn(d->PuzzleView()->hint2->boosterButton.Get());
  EXPECT_EQ(d->GetState(), CrossState::WaitSelectTarget);
  EXPECT_TRUE(mask->gameObject()->activeSelf());
  EXPECT_EQ(data->Coin(), 100) << "nothing is paid when armed";
  driver.Tap({0, -850});  // the mask, off every cell
  EXPECT_EQ(d->GetState(), CrossState::Play);
  EXPECT_FALSE(mask->gameObject()->activeSelf());
  EXPECT_EQ(data->Coin(), 100);

  driver.TapOn(d->PuzzleView()->hint2->boosterButton.Get());
  // Column 0, row 2 is COW's W, which no other answer crosses, so one hint leaves it in the Hint
  // state instead of completing a word.
  CrossLetterTargetView* w = d->GetLetterTargetView(0, 2);
  EXPECT_TRUE(w->hint2SelectPartical->gameObject()->activeSelf());
  driver.TapOn(w);
  EXPECT_EQ(data->Coin(), 60);
  EXPECT_FALSE(w->hint2SelectPartical->gameObject()->activeSelf());
  EXPECT_EQ(w->transform()->parent(), d->PuzzleView()->targetDisplayRoot.Get()) << "back under the grid";
  StepSeconds(1.0);
  EXPECT_EQ(w->GetSpellState(), CrossLetterTargetView::SpellState::Hint);
  EXPECT_TRUE(w->Model()->IsHinted());
}

TEST_F(WordLinkHintsTest, Hint3StarsRevealWhatIsLeftAndCompletedAnswersAreSpelled) {
  SetCoins(100);
  // Every cell but TO's O filled: Hint3 has one letter to reveal, and it completes TO and the level.
  MainCrossPuzzleDialog* d = Open<MainCrossPuzzleDialog>();
  ASSERT_NE(d, nullptr);
  DragLetters(d->PuzzleView()->selectAreaView.Get(), {0, 1, 2});
  StepSeconds(1.5);
  DragLetters(d->PuzzleView()->selectAreaView.Get(), {0, 3, 4});
  StepSeconds(1.5);
  ASSERT_EQ(d->EncIndex(), 2);
  driver.TapOn(d->PuzzleView()->hint3->boosterButton.Get());
  EXPECT_EQ(data->Coin(), 50);
  // State and EncIndex are expected to change with the tap, ahead of the two second wait: the
  // level counts as finished before the cell is checked as Spelled.
  EXPECT_EQ(d->GetState(), CrossState::Finish) << "the hint completed the last answer";
  EXPECT_EQ(d->EncIndex(), 3);
  StepSeconds(2.0);
  CrossLetterTargetView* o = d->GetLetterTargetView(2, 1);
  EXPECT_EQ(o->GetSpellState(), CrossLetterTargetView::SpellState::Spelled);
  EXPECT_EQ(Count("e_level_clear"), 1);
  EXPECT_EQ(d->LiveHintMarkers(), 0u);
  StepSeconds(5.0);
  // The settlement request, recorded by the base fixture, must come exactly once even though a
  // hint and not a drag ended the level.
  EXPECT_EQ(clears.size(), 1u);
}

TEST_F(WordLinkHintsTest, ConnectHintWithoutCoinsOpensTheShop) {
  SetCoins(10);
  MainConnectPuzzleDialog* d = Open<MainConnectPuzzleDialog>();
  ASSERT_NE(d, nullptr);
  const int before = shopOpens;
  driver.TapOn(d->PuzzleView()->hint1Button.Get());
  EXPECT_EQ(shopOpens, before + 1);
  EXPECT_EQ(data->Coin(), 10);
  data->AddCoin(100, "test");
  driver.TapOn(d->PuzzleView()->hint1Button.Get());
  // 10 + 100 - 60 leaves 50, so the first tap, which opened the shop, took nothing.
  EXPECT_EQ(data->Coin(), 50);
  StepSeconds(1.0);
  int shown = 0;
  for (const auto& row : d->TargetViews())
    for (const auto& slot : row) shown += slot->IsHintShown() ? 1 : 0;
  EXPECT_EQ(shown, 1) << "revealed when the marker lands";
}

}  // namespace
