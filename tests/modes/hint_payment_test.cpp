/*
 * Opens the first-hint button on the stack, cross, connect and spell screens in turn and taps it
 * three times. The fixture sets prices and levels up front and records coin updates, while one
 * opener per mode returns the button to tap. A single loop then drives all four through the same
 * wallet: one booster, then coins for one purchase, then too little. The loop clears the previous
 * dialogs before it stocks the wallet and opens the next screen.
 */
#include "runtime/hint_payment.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/event_manager.h"
#include "core/ui_events.h"
#include "data/puzzle_manager.h"
#include "data/stack_puzzle_fixture.h"
#include "data/tables/table_game_config.h"
#include "modes/spell/main_spell_puzzle_dialog.h"
#include "modes/spell/rules/spell_levels.h"
#include "modes/spell/spell_screens.h"
#include "modes/wordlink/main_connect_puzzle_dialog.h"
#include "modes/wordlink/main_cross_puzzle_dialog.h"
#include "screens/stack/main_stack_puzzle_dialog.h"
#include "engine/ui/button.h"
#include "screens/stack/booster_view.h"
#include "spell/spell_screen_fixture.h"
#include "wordlink/word_link_screen_fixture.h"

namespace {

using Json = Nivra::Json;

// Each mode's puzzle screen over a small level of its own, its first hint priced apart from the others'.
class HintPaymentTest : public qmtest::WordLinkScreenTest {
 protected:
  // The four prices differ so that a screen charging another mode's price is caught: cross starts
  // with 40 coins, and paying connect's 20 would leave 20 instead of 10.
  HintPaymentTest()
      : WordLinkScreenTest({{TableGameConfigDef::ID_STACK_HINT1_COST, 60},
                            {TableGameConfigDef::ID_CROSS_HINT1_COST, 30},
                            {TableGameConfigDef::ID_CONNECT_HINT1_COST, 20},
                            {TableGameConfigDef::ID_SPELL_HINT1_COST, 40}}) {
    SpellScreens::Register();
    SpellLevels::Reset();
    SpellLevels::SetLevels(
        {qmtest::SpellScreenTest::Level("Take a ##rest##.", {qmtest::SpellScreenTest::Small("rest", 5)})});
    WordLinkLevels::SetLevels(
        PuzzleType::MainCross,
        {Json{{"letters", "CATOW"}, {"w", 3}, {"h", 3}, {"answers", {"0:0:0:CAT:0", "0:0:1:COW:0", "2:0:1:TO:0"}}}});
    WordLinkLevels::SetLevels(PuzzleType::MainConnect, {Json{{"letters", "TONE"}, {"answers", {"ONE:0", "TON:0"}}}});
    words = {"CAT", "COW", "TO", "ONE", "TON", "CATS", "DOG", "rest"};
    listeners.push_back(EventManager::Instance()->Listen<UIEvents::UpdateCoinUI>(
        [this](const UIEvents::UpdateCoinUI& e) { shownCoins.push_back(e.value); }));
  }
  // The spell levels are static and outlive the fixture, so they are reset here to keep this level
  // out of later tests.
  ~HintPaymentTest() override { SpellLevels::Reset(); }

  // The first hint's button of each mode's screen, opened as scene routing opens it.
  engine::Button* OpenStack() {
    // The board is saved before the dialog is pushed. EXPECT is used because ASSERT macros cannot
    // stand in a function that returns a value; a null button is left for the caller to assert on.
    EXPECT_TRUE(PuzzleManager::Instance()->SaveSnapshot(
        PuzzleType::MainStack,
        *qmtest::StackLevel(qmtest::StackSnapshot({"CAT", "DOG"}, {"CD", "AO", "TG", "S"}, 5, 1))));
    auto* d = UIManager::Instance()->PushDialog<MainStackPuzzleDialog>(MainStackPuzzleDialog::TEMPLATE_NAME);
    if (!d) return nullptr;
    d->Init(1, engine::Color{1, 1, 1, 1}, 0);
    StepSeconds(3.0);
    return d->PuzzleView()->hint1Button.Get();
  }
  engine::Button* OpenCross() {
    auto* d = Open<MainCrossPuzzleDialog>();
    return d ? d->PuzzleView()->hint1->boosterButton.Get() : nullptr;
  }
  engine::Button* OpenConnect() {
    auto* d = Open<MainConnectPuzzleDialog>();
    return d ? d->PuzzleView()->hint1Button.Get() : nullptr;
  }
  engine::Button* OpenSpell() {
    auto* d = UIManager::Instance()->PushDialog<MainSpellPuzzleDialog>(MainSpellPuzzleDialog::TEMPLATE_NAME);
    if (!d) return nullptr;
    d->OnSceneRouted(
        *SceneEvents::SwitchToPuzzleDialog::Create(PuzzleType::MainSpell, 1, engine::Color{0.23f, 0.65f, 0.94f, 1}, 0));
    StepSeconds(1.0);
    return d->PuzzleView()->hint1->boosterButton.Get();
  }

  // Values carried by the coin events, in order of arrival, since the list was last cleared.
  std::vector<int> shownCoins;
};

// Every mode's screen pays its first hint the same way, by one rule: its own booster first (a booster
// of another hint never pays), else the price in coins, else nothing.
TEST_F(HintPaymentTest, EveryModesScreenPaysABoosterFirstThenCoinsElseNothing) {
  struct Mode {
    const char* name;
    // Kept as a function so the screen opens only after the loop has set up boosters and coins for
    // that mode.
    std::function<engine::Button*()> open;
    BoosterType booster;
    BoosterType otherKind;
    int price;
  };
  const Mode modes[] = {
      {"stack", [this] { return OpenStack(); }, BoosterType::StackHint1, BoosterType::StackHint2, 60},
      {"cross", [this] { return OpenCross(); }, BoosterType::CrossHint1, BoosterType::CrossHint2, 30},
      {"connect", [this] { return OpenConnect(); }, BoosterType::ConnectHint1, BoosterType::ConnectHint2, 20},
      {"spell", [this] { return OpenSpell(); }, BoosterType::SpellHint1, BoosterType::SpellHint2, 40},
  };
  for (const Mode& m : modes) {
    UIManager::Instance()->ClearAllDialogs(false);
    Step(2);
    // Both counts are drained to zero first, so the two adds below leave exactly one of each.
    for (BoosterType type : {m.booster, m.otherKind}) data->ConsumeBooster(type, data->BoosterCount(type));
    data->AddBooster(m.booster, 1);
    data->AddBooster(m.otherKind, 1);
    // For stack this gives 70: the booster tap leaves 70, the paid tap leaves 10, and the third
    // finds 10, which is below even the cheapest price of 20.
    SetCoins(m.price + 10);
    engine::Ref<engine::Button> button(m.open());
    ASSERT_TRUE(button.Get()) << m.name;
    // Cleared after opening, so coin events from the setup don't count against the taps.
    shownCoins.clear();

    driver.TapOn(button.Get());
    StepSeconds(1.5);
    EXPECT_EQ(data->BoosterCount(m.booster), 0) << m.name;
    EXPECT_EQ(data->BoosterCount(m.otherKind), 1) << m.name;
    EXPECT_EQ(data->Coin(), m.price + 10) << m.name;
    EXPECT_TRUE(shownCoins.empty()) << m.name;

    ASSERT_TRUE(button.Get()) << m.name;
    driver.TapOn(button.Get());
    StepSeconds(1.5);
    EXPECT_EQ(data->Coin(), 10) << m.name;
    // Exactly one event is expected, and it carries the new total, not the amount spent.
    EXPECT_EQ(shownCoins, std::vector<int>{10}) << m.name;

    ASSERT_TRUE(button.Get()) << m.name;
    driver.TapOn(button.Get());
    StepSeconds(1.5);
    EXPECT_EQ(data->Coin(), 10) << m.name << ": too poor pays nothing";
    // Even with no other way to pay, the other hint's booster stays untouched.
    EXPECT_EQ(data->BoosterCount(m.otherKind), 1) << m.name;
  }
}

}  // namespace
