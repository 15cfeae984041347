#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "e2e/journey_fixture.h"
#include "screens/meta/cash_dialogs.h"
#include "support/screen_checks.h"

namespace {

// The numbers that grow as a player goes on, each at the widest it can show, on the screens that show
// them: the last level on the hall's level button, the puzzle's level pill and the map's nodes, coins,
// energy and the hints held at the most they can count, a badge of as many extra words as a desk
// could hold, and a cash balance and a cash reward of as many cents as can be counted. Each screen is
// held to the label check: no number off its pill or badge, broken over two lines, or in another's way
// (what the check says of labels without a number is the screens' own tests' business).
class WidestNumbersTest : public qmtest::JourneyFixture {
 protected:
  // How many labels on the screen show `text` now.
  static int Showing(const std::string& text) {
    int n = 0;
    for (const auto& root : engine::Engine::Get().roots()) {
      for (engine::Text* t : root->GetComponentsInChildren<engine::Text>()) {
        if (t->text() == text && t->gameObject()->activeInHierarchy()) ++n;
      }
    }
    return n;
  }
  // What the check names of a label that shows a number (a text with a digit in it) on the screen.
  void ExpectNothingInTheWay(const std::string& screen) {
    std::vector<qmtest::Overlap> overlaps = qmtest::Overlaps(Top() ? Top()->gameObject() : nullptr);
    auto number = [](const std::string& name) {
      const std::size_t quote = name.find('"');
      return quote != std::string::npos && name.find_first_of("0123456789", quote) != std::string::npos;
    };
    std::erase_if(overlaps, [&](const qmtest::Overlap& o) { return !number(o.first) && !number(o.second); });
    EXPECT_TRUE(overlaps.empty()) << screen << ":" << qmtest::Describe(overlaps);
  }
};

TEST_F(WidestNumbersTest, EveryGrowingNumberStaysInItsBoxAtItsWidest) {
  UseOrigin("http://127.0.0.1:9");
  Boot();
  ASSERT_GT(StepToHall(), 0) << Where();
  const int last = PuzzleManager::Instance()->GetMaxLevel(PuzzleType::MainStack);
  ASSERT_GE(last, 1000) << "the bundle's levels";
  UserData& user = GameRuntime::Instance()->GetUserData();
  user.AddCoin(INT_MAX, "test");
  user.AddEnergy(INT_MAX, "test");
  for (BoosterType hint : {BoosterType::StackHint1, BoosterType::StackHint2, BoosterType::StackHint3}) {
    user.AddBooster(hint, INT_MAX);
  }
  Record()->SetMaxClearLevel(last - 1);
  Record()->SetMaxLevel(last);
  // The next launch opens on them.
  Close();
  Boot();
  ASSERT_GT(StepToHall(), 0) << Where();
  StepSeconds(1.0);
  EXPECT_EQ(Showing("Level " + std::to_string(last)), 1);
  EXPECT_EQ(Showing(std::to_string(INT_MAX)), GameRuntime::Instance()->IsEnergyMode() ? 2 : 1) << "the coins and energy";
  ExpectNothingInTheWay("the hall");

  EnterFromHall();
  ASSERT_TRUE(WaitFor(qmtest::kPuzzle)) << Where();
  ASSERT_TRUE(StepUntil([] {
    auto* puzzle = dynamic_cast<BaseStackPuzzleDialog*>(Top());
    return puzzle && puzzle->GetState() == BaseStackPuzzleDialog::State::Play;
  })) << Where();
  // As many words besides the answers as a desk could hold.
  auto* puzzle = dynamic_cast<BaseStackPuzzleDialog*>(Top());
  for (int i = 0; i < 99; ++i) puzzle->PuzzleData()->ExtraFound()["WORD" + std::to_string(i)] = 1;
  puzzle->UpdateExtraWordButtonCount();
  StepSeconds(1.0);
  ExpectNothingInTheWay("the puzzle of level " + std::to_string(last));

  Begin("cash balance over the puzzle");
  ASSERT_TRUE(TapButton("CashButton")) << Where();
  ASSERT_TRUE(WaitFor("Cash_Balance_Dialog")) << Where();
  StepSeconds(1.0);
  auto* cash = dynamic_cast<CashBalanceDialog*>(Top());
  ASSERT_NE(cash, nullptr);
  cash->UpdateBalance(INT_MAX);
  Step();
  ExpectNothingInTheWay("the cash balance");
  ASSERT_TRUE(TapButton("CloseButton")) << Where();
  ASSERT_TRUE(WaitFor(qmtest::kPuzzle)) << Where();

  Begin("cash reward over the puzzle");
  auto* reward = UIManager::Instance()->PushDialog<CashRewardDialog>(CashRewardDialog::TEMPLATE_NAME);
  ASSERT_NE(reward, nullptr);
  StepSeconds(1.0);
  reward->UpdateCash(INT_MAX);
  reward->UpdateBalance(INT_MAX);
  Step();
  ExpectNothingInTheWay("the cash reward");
  UIManager::Instance()->PopDialog(reward);

  ASSERT_NO_FATAL_FAILURE(OpenMap());
  StepSeconds(1.0);
  ExpectNothingInTheWay("the map");
}

}  // namespace
