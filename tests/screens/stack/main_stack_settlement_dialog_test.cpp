/*
 * Checks the screen shown after a level clear, from the pure arithmetic that places its answers to
 * the timed reward sequence and the continue button. Layout tests call the static calculation
 * directly. The others record a clear, route the dialog by hand, then advance a stepped clock and
 * compare stored data, event listeners and visible views. Rewards are expected in the data as soon
 * as the dialog is routed, while the views catch up later, so balances are read before the clear.
 * A further fixture adds a cash reward popup and checks how its buttons and the continue button
 * share the screen.
 */
#include "screens/stack/main_stack_settlement_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/ui_events.h"
#include "core/user_data_events.h"
#include "engine/render/sdl_window.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "data/tables/table_manager.h"
#include "runtime/ad_manager.h"
#include "runtime/hb_manager.h"
#include "runtime/scene_logic.h"
#include "screens/meta/cash_dialogs.h"
#include "screens/meta/meta_screens.h"
#include "screens/stack/stack_answer_view.h"
#include "stack_screen_fixture.h"
#include "support/screen_checks.h"
#include "support/shot_window.h"

namespace {

using Layout = MainStackSettlementDialog::Layout;

// Turns letter counts into answer sizes: 44 per letter plus 2 between neighbours, so four letters
// give 4 * 44 + 3 * 2 = 182. The remaining arguments stay the same for each case, which leaves the
// answer widths as the one thing that varies.
Layout Lay(const std::vector<int>& letters) {
  std::vector<engine::Vector2> sizes;
  for (int n : letters) sizes.push_back({44.0f * n + 2.0f * (n - 1), 44.0f});
  return MainStackSettlementDialog::CalcPositions(sizes, 0, 20, 44, 20, 700, 180, 1);
}

// The expected numbers follow from a 44 gap between answers, a 20 gap between rows and a block
// centred on y = -10. Three 182-wide answers take 3 * 182 + 2 * 44 = 634 and fit in 700, while a
// fourth would need 860. Centres are therefore 182 + 44 = 226 apart. Two rows are 108 high, so the
// first centre is -10 + 54 - 22 = 22 and the second is 64 lower.
TEST(SettlementAnswerLayout, RowsCentresAndBestFitScale) {
  // Six four-letter answers: two rows of three.
  Layout six = Lay({4, 4, 4, 4, 4, 4});
  ASSERT_EQ(six.rows.size(), 2u);
  for (const auto& row : six.rows) {
    ASSERT_EQ(row.size(), 3u);
    EXPECT_FLOAT_EQ(row[0].x, -226);
    EXPECT_FLOAT_EQ(row[1].x, 0);
    EXPECT_FLOAT_EQ(row[2].x, 226);
  }
  EXPECT_FLOAT_EQ(six.rows[0][0].y, 22);
  EXPECT_FLOAT_EQ(six.rows[1][0].y, -42);
  EXPECT_FLOAT_EQ(six.bestFitScale, 1);

  // Three, four and five letters: one row sitting 10 below the origin.
  Layout one = Lay({3, 4, 5});
  ASSERT_EQ(one.rows.size(), 1u);
  // Widths 136, 182 and 228 with two gaps make 634, so the row starts at -317. The first centre is
  // -317 + 68 = -249, the second -137 + 91 = -46 and the third 89 + 114 = 203.
  EXPECT_FLOAT_EQ(one.rows[0][0].x, -249);
  EXPECT_FLOAT_EQ(one.rows[0][1].x, -46);
  EXPECT_FLOAT_EQ(one.rows[0][2].x, 203);
  EXPECT_FLOAT_EQ(one.rows[0][0].y, -10);

  // Ten seven-letter answers fit only at width 1050: rows of 3, 3, 3 and 1.
  Layout ten = Lay(std::vector<int>(10, 7));
  // Each answer is 320 wide. At width 700 two fit in a row, and five rows need 300 of height
  // against the 180 given. At 1050 three fit (1048), and the four rows are 236 high, which the 2/3
  // scale brings down to about 157.
  ASSERT_EQ(ten.rows.size(), 4u);
  EXPECT_EQ(ten.rows[3].size(), 1u);
  EXPECT_NEAR(ten.bestFitScale, 700.0f / 1050.0f, 1e-4);

  // With no answers there must be no rows at all, not one empty row.
  EXPECT_TRUE(Lay({}).rows.empty());
}

// Sixteen letters are already 734 wide, so no row of 700 can hold the answer at full size. The
// layout must still end, place all three answers and shrink enough: for 40 letters, 1838 wide, the
// scale may be at most about 0.38.
TEST(SettlementAnswerLayout, AnAnswerWiderThanTheBoxEndsShrunkToFit) {
  for (int letters : {16, 17, 40}) {
    SCOPED_TRACE(letters);
    const float width = 44.0f * letters + 2.0f * (letters - 1);
    Layout wide = Lay({3, letters, 4});
    int placed = 0;
    for (const auto& row : wide.rows) placed += static_cast<int>(row.size());
    EXPECT_EQ(placed, 3);
    EXPECT_LE(width * wide.bestFitScale, 700.0f + 1e-3f);
  }
}

// Shared setup for the dialog tests. Listeners on the probe gather saves, coin updates, rating
// requests and energy offers, and Clear drives a level clear up to the routed dialog. The counters
// accumulate across several clears in one test, so a loop has to compare against running totals.
class SettlementTest : public qmtest::StackScreenTest {
 protected:
  SettlementTest() {
    // Energy is off by default so that continue costs nothing; the energy test switches it on
    // itself.
    SetEnergyMode(false);
    // Levels 1 to 30 share these five answers. Their mixed order and repeated lengths matter to
    // the sorting test, and level 40 lies outside the range on purpose.
    LoadLevels(30, {"LIME", "FIG", "PEAR", "KIWI", "ASH"});
    probe->Listen<UserDataEvents::ForceSaveUserData>([this](const auto&) { ++saves; });
    probe->Listen<UIEvents::UpdateCoinUI>([this](const UIEvents::UpdateCoinUI& e) { coinShown.push_back(e.value); });
    probe->Listen<SceneEvents::OpenRateUsDialog>([this](const auto&) { ++rateUs; });
    probe->Listen<SceneEvents::OpenRewardedAdToEnergyDialog>(
        [this](const SceneEvents::OpenRewardedAdToEnergyDialog& e) { offers.push_back(e.from); });
  }

  // The clear as the puzzle screen records it, then the screen as scene routing opens it.
  MainStackSettlementDialog* Clear(int level, bool firstPass) {
    record->PassLevel(level);
    record->UnlockTill(level + 1, 0);
    auto* screen =
        UIManager::Instance()->PushDialog<MainStackSettlementDialog>(MainStackSettlementDialog::TEMPLATE_NAME);
    EXPECT_NE(screen, nullptr);
    if (!screen) return nullptr;
    // Routing is called directly, so the rewards and progress values can be checked as soon as
    // Clear returns, with no time stepped in between.
    screen->OnSceneRouted(*SceneEvents::SwitchToSettlementDialog::Create(PuzzleType::MainStack, level, firstPass, 0));
    settlement = screen;
    return screen;
  }
  // A null component counts as not shown, and a component under an inactive parent does too,
  // because the whole hierarchy is consulted.
  static bool Shown(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }

  // Becomes false once the dialog is gone, which is how the replay test sees that continue closed
  // it.
  engine::Ref<MainStackSettlementDialog> settlement;
  int saves = 0;
  int rateUs = 0;
  std::vector<int> coinShown;
  std::vector<std::string> offers;
};

TEST_F(SettlementTest, SectionEndPaysAtOnceAndTheSequenceShowsItOnTheClock) {
  SetProgress(10);
  // Must be read before Clear, since the section reward is already in the balance when Clear
  // returns.
  const int coins = data->Coin();
  MainStackSettlementDialog* s = Clear(10, true);  // the last level of section 1 (1..10, 20 coins)
  ASSERT_NE(s, nullptr);
  // Paid and saved when the clear is recorded, before anything is shown.
  EXPECT_EQ(data->Coin(), coins + 20);
  EXPECT_GE(saves, 1);
  EXPECT_TRUE(s->canOpenBoxReward);
  // Level 10 is the tenth of its section, so the bar goes from 9 to 10 and completes the box.
  EXPECT_EQ(s->oldBoxRewardProgress, 9);
  EXPECT_EQ(s->newBoxRewardProgress, 10);
  EXPECT_FALSE(s->IsTouchEnabled());

  GiftBoxRewardView* gift = s->View()->giftBoxRewardView.Get();
  StepSeconds(0.9);  // the answers' clip (0.5) and the 0.5 wait
  EXPECT_FALSE(Shown(gift));
  // The clock now stands at 1.1 s, just past the 1.0 s at which the box bar is due; the check
  // before it stood at 0.9 s.
  StepSeconds(0.2);
  EXPECT_TRUE(Shown(gift));
  EXPECT_EQ(gift->progressBarText->text(), "9/10");
  // At 2.0 s the appearance (1.0 to 1.3) and the fill (1.3 to 1.8) are over, but the coins have
  // not yet been reported to the interface.
  StepSeconds(0.9);  // appear 0.3, fill 0.5
  EXPECT_EQ(gift->progressBarText->text(), "10/10");
  EXPECT_EQ(gift->numText->text(), "+20");
  EXPECT_TRUE(coinShown.empty()) << "the coins fly only once the box has opened";
  StepSeconds(1.0);
  ASSERT_FALSE(coinShown.empty());
  EXPECT_EQ(coinShown.back(), coins + 20);
  EXPECT_EQ(data->Coin(), coins + 20) << "shown, not paid twice";

  // Skin bar (0.3 + 0.5 + 0.5), continue (0.833), next level text (0.5): touch comes back at ~5.43 s.
  StepSeconds(2.4);
  // The clock is at 5.4 s here, a few hundredths before touch returns, and at 5.7 s for the next
  // check. A change to any clip length in the chain shifts this boundary.
  EXPECT_FALSE(s->IsTouchEnabled());
  EXPECT_EQ(s->View()->levelText->text(), "Level 11");
  StepSeconds(0.3);
  EXPECT_TRUE(s->IsTouchEnabled());
  StepSeconds(0.6);
  EXPECT_TRUE(s->EnterAnimFinished());
}

TEST_F(SettlementTest, FirstLevelOfASectionFillsOneStepAndTheSkinBarAdvances) {
  SetProgress(11);
  data->GetSkinRecord().SetProgress(4);
  const int coins = data->Coin();
  MainStackSettlementDialog* s = Clear(11, true);
  // Level 11 opens the section 11 to 20, so the bar starts again from 0 instead of carrying on
  // from 10. No box opens and no coins are paid.
  EXPECT_EQ(s->oldBoxRewardProgress, 0);
  EXPECT_EQ(s->newBoxRewardProgress, 1);
  EXPECT_FALSE(s->canOpenBoxReward);
  EXPECT_EQ(data->Coin(), coins);
  EXPECT_EQ(data->GetSkinRecord().GetProgress(), 5);
  EXPECT_FALSE(s->canOpenBgReward);
  // Seven seconds outlast even the longer sequence with a box, which is finished by about 6.3 s.
  StepSeconds(7);
  EXPECT_EQ(s->View()->giftBoxRewardView->progressBarText->text(), "1/10");
  EXPECT_EQ(s->View()->skinRewardView->progressBarText->text(), "5/20");
}

TEST_F(SettlementTest, TheClearThatFillsTheSkinRewardGrantsAndUsesTheSkin) {
  SetProgress(5);
  SkinRecord& skins = data->GetSkinRecord();
  // One short of the 20 needed, so this single clear reaches the threshold. The counter then
  // restarts at 0 and the reward id moves to the next row.
  skins.SetProgress(19);  // row 1: 20 levels earn skin 3
  MainStackSettlementDialog* s = Clear(5, true);
  EXPECT_TRUE(s->canOpenBgReward);
  EXPECT_TRUE(skins.HasSkin(3));
  EXPECT_EQ(skins.GetUsedSkin(), 3);
  EXPECT_EQ(skins.GetProgress(), 0);
  EXPECT_EQ(skins.GetRewardId(), 2);
  StepSeconds(7);
  EXPECT_TRUE(s->EnterAnimFinished());
}

// Fails for every shown picture or text of the title block (the "Level N" line among them) that a
// shown one of the continue block covers, and likewise for the reward bars when they show.
void ExpectTitleAndBarsClearOfContinue(MainStackSettlementDialog* s, const std::string& layout) {
  auto shown = [](engine::GameObject* root) {
    std::vector<engine::RectTransform*> out;
    // A hidden root gives an empty list, so reward bars that a replay leaves hidden add nothing to
    // the comparison.
    if (!root || !root->activeInHierarchy()) return out;
    for (engine::Graphic* g : root->GetComponentsInChildren<engine::Graphic>()) {
      if (auto* rt = g->gameObject()->transformAs<engine::RectTransform>()) out.push_back(rt);
    }
    return out;
  };
  std::vector<engine::RectTransform*> above = shown(s->View()->levelClearTextTrans->gameObject());
  for (engine::Component* bar : {static_cast<engine::Component*>(s->View()->giftBoxRewardView.Get()),
                                 static_cast<engine::Component*>(s->View()->skinRewardView.Get())}) {
    for (engine::RectTransform* rt : shown(bar->gameObject())) above.push_back(rt);
  }
  const std::vector<engine::RectTransform*> below = shown(s->View()->continueRootGo.Get());
  // Empty lists would let the overlap loops pass without comparing anything. A failed ASSERT
  // leaves just this helper, and the calling test carries on.
  ASSERT_FALSE(above.empty());
  ASSERT_FALSE(below.empty()) << layout << ": the continue block is hidden";
  for (engine::RectTransform* a : above) {
    for (engine::RectTransform* b : below) {
      EXPECT_FALSE(a->worldRect().Overlaps(b->worldRect()))
          << layout << ": " << b->gameObject()->name() << " covers " << a->gameObject()->name();
    }
  }
}

TEST_F(SettlementTest, NothingOfTheTitleOrTheBarsSitsUnderTheContinueButton) {
  // Both forms are measured because a replay moves the title and the continue block to compact
  // positions and hides the bars.
  for (bool firstPass : {true, false}) {
    SetProgress(10);
    MainStackSettlementDialog* s = Clear(10, firstPass);
    StepSeconds(7);
    ASSERT_TRUE(s->EnterAnimFinished());
    ExpectTitleAndBarsClearOfContinue(s, firstPass ? "first clear" : "replay");
    UIManager::Instance()->ClearAllDialogs(false);
    Step(2);
  }
}

TEST_F(SettlementTest, AReplayUsesTheCompactLayoutAndOffersNothing) {
  SetProgress(20);
  const int coins = data->Coin();
  const int skinProgress = data->GetSkinRecord().GetProgress();
  // Level 10 ends a section and would pay 20 coins on a first clear, so an unchanged balance shows
  // that a replay pays nothing.
  MainStackSettlementDialog* s = Clear(10, false);
  EXPECT_EQ(data->Coin(), coins);
  EXPECT_EQ(data->GetSkinRecord().GetProgress(), skinProgress);
  EXPECT_EQ(s->View()->levelClearTextTrans->localPosition(), (engine::Vector3{0, -180, 0}));
  EXPECT_EQ(s->View()->continueRootGo->transform()->localPosition(), (engine::Vector3{0, -300, 0}));
  StepSeconds(4);
  EXPECT_FALSE(Shown(s->View()->giftBoxRewardView.Get()));
  EXPECT_FALSE(Shown(s->View()->skinRewardView.Get()));
  EXPECT_TRUE(s->EnterAnimFinished());

  driver.TapOn(s->View()->continueButton.Get());
  Step(60);
  EXPECT_EQ(puzzleRequests, std::vector<int>{11});
  EXPECT_FALSE(settlement);
}

TEST_F(SettlementTest, RateUsOnlyAfterACashRewardAtLevelTenAndOnlyOnce) {
  struct Case {
    int level;
    bool popCash;
    int rateUs;
  };
  // The expected count is a running total, since rateUs is not reset between cases. The last case
  // repeats level 10 with cash and still expects 1, which proves that the request is not made
  // twice.
  for (Case c : {Case{8, true, 0}, Case{25, true, 0}, Case{10, false, 0}, Case{10, true, 1}, Case{10, true, 1}}) {
    SCOPED_TRACE(c.level);
    SetProgress(c.level);
    MainStackSettlementDialog* s = Clear(c.level, true);
    const int rewarded = data->CashRewardedTimes();
    // Called directly to pick the outcome of the cash check without playing the sequence. The
    // rewarded count must rise by one when cash popped and stay put otherwise.
    s->AfterCash(c.popCash);
    EXPECT_EQ(rateUs, c.rateUs);
    EXPECT_EQ(data->CashRewardedTimes(), rewarded + (c.popCash ? 1 : 0));
    UIManager::Instance()->ClearAllDialogs(false);
    Step();
  }
}

TEST_F(SettlementTest, TheInterstitialAfterTheCashCheckIsCountedWhenItShows) {
  int logged = 0;
  probe->Listen<BIEvents::LogInsertAd>([&](const BIEvents::LogInsertAd& e) {
    EXPECT_EQ(e.reason, BIEvents::LogInsertAd::Reason::LVOUT);
    ++logged;
  });
  AdManager* ads = AdManager::Instance();
  SetProgress(12);
  MainStackSettlementDialog* s = Clear(11, true);  // level 11: no interstitial after it
  // The ad is reported as loaded before the cash check so that one is ready at that moment.
  // Without this, a missing log entry at level 11 would say nothing about the level rule.
  ads->onInterstitialLoaded();
  s->AfterCash(false);
  ads->onInterstitialClosed();
  EXPECT_EQ(logged, 0);

  UIManager::Instance()->ClearAllDialogs(false);
  s = Clear(12, true);  // level 12: one after it
  ads->onInterstitialLoaded();
  s->AfterCash(false);
  ads->onInterstitialClosed();
  EXPECT_EQ(logged, 1);
}

TEST_F(SettlementTest, ContinueGoesThroughTheEnergyGate) {
  SetEnergyMode(true);
  SetEnergy(2);
  SetProgress(4, 4);
  MainStackSettlementDialog* s = Clear(4, true);
  // Level 5 has not been paid for yet, so the paid mark is off; the tap below takes energy from 2
  // to 1 and turns it on.
  EXPECT_FALSE(s->View()->energyOnGo->activeSelf());
  StepSeconds(7);
  driver.TapOn(s->View()->continueButton.Get());
  EXPECT_EQ(data->Energy(), 1);
  EXPECT_TRUE(s->View()->energyOnGo->activeSelf()) << "paid mark once the energy has landed";
  Step(60);
  EXPECT_EQ(puzzleRequests, std::vector<int>{5});

  // Replaying with the next level entered already: free.
  record->SetLastPlayLevel(5);
  // The earlier tap already recorded a request for level 5, so the list must be emptied to show
  // that this tap makes its own.
  puzzleRequests.clear();
  s = Clear(4, false);
  EXPECT_TRUE(s->View()->energyOnGo->activeSelf());
  StepSeconds(4);
  driver.TapOn(s->View()->continueButton.Get());
  Step(60);
  EXPECT_EQ(data->Energy(), 1);
  EXPECT_EQ(puzzleRequests, std::vector<int>{5});

  // No energy left: the offer opens and the screen stays usable.
  SetEnergy(0);
  // Moves the last played level back to 4, so level 5 has to be paid for again. With energy at 0,
  // the tap must lead to the offer and not to a puzzle request.
  record->SetLastPlayLevel(4);
  puzzleRequests.clear();
  s = Clear(4, false);
  StepSeconds(4);
  driver.TapOn(s->View()->continueButton.Get());
  Step(10);
  EXPECT_EQ(offers, std::vector<std::string>{"settlement"});
  EXPECT_TRUE(puzzleRequests.empty());
  EXPECT_TRUE(s->IsTouchEnabled());
}

TEST_F(SettlementTest, AnswersAreSortedByLengthWithStableTiesAndAMissingRecordShowsNothing) {
  SetProgress(3);
  MainStackSettlementDialog* s = Clear(3, false);
  StepSeconds(1);
  std::vector<std::string> shown;
  for (const auto& view : s->AnswerViews()) shown.push_back(view->answerText->text());
  // The three-letter answers keep their loaded order, FIG before ASH, and so do LIME, PEAR and
  // KIWI. An unstable sort could swap answers of equal length.
  EXPECT_EQ(shown, (std::vector<std::string>{"FIG", "ASH", "LIME", "PEAR", "KIWI"}));
  EXPECT_EQ(s->View()->sentenceText->text(), "Level 3");

  UIManager::Instance()->ClearAllDialogs(false);
  Step();
  SetProgress(40);
  s = Clear(40, true);  // the bundle holds levels 1..30 only
  StepSeconds(7);
  // With no record for level 40, the answers and the sentence stay empty, yet the sequence must
  // still run to its end so the player is not left waiting.
  EXPECT_TRUE(s->AnswerViews().empty());
  EXPECT_EQ(s->View()->sentenceText->text(), "");
  EXPECT_TRUE(s->EnterAnimFinished());
}

TEST_F(SettlementTest, AutoPlayNeverContinuesFromTheLastLevel) {
  SetProgress(3000);
  MainStackSettlementDialog* s = Clear(3000, false);
  // The next level is held at 3000 instead of becoming 3001, so the automatic step has nowhere to
  // go and must request no puzzle.
  EXPECT_EQ(s->nextLevel, 3000);
  StepSeconds(4);
  s->DoAIStep("");
  Step(60);
  EXPECT_TRUE(puzzleRequests.empty());

  UIManager::Instance()->ClearAllDialogs(false);
  // The counterpart from an ordinary level: the same automatic step does request level 8, so the
  // empty list above is not due to the step doing nothing.
  s = Clear(7, false);
  StepSeconds(4);
  s->DoAIStep("");
  Step(60);
  EXPECT_EQ(puzzleRequests, std::vector<int>{8});
}

// The clear as the game routes it, over a cash curve paying at levels 3 and 10: the cash reward
// comes up by itself just as the continue button comes alive.
class SettlementCashRewardTest : public SettlementTest {
 protected:
  SettlementCashRewardTest() {
    EXPECT_TRUE(TableManager::Instance()
                    .LoadOneTable("hb_reward", "1\t3\t0\t0\t-1\t0\t300\t0\n2\t10\t0\t0\t-1\t0\t600\t0\n")
                    .ok);
    // Has to follow the table load, so that the manager works from the two rows just supplied.
    HBManager::Instance()->RefreshHbCfg();
    MetaScreens::Register();
    runtime->AddLogic<SceneLogic>();
    // These listeners write to one list whatever the reward's buttons may set off, so an empty
    // list means that none of the watched reactions happened.
    probe->Listen<UIEvents::ShowPromptText>([this](const UIEvents::ShowPromptText& e) { heard.push_back(e.text); });
    probe->Listen<SceneEvents::OpenCommonRuleDialog>([this](const auto&) { heard.push_back("rules"); });
    probe->Listen<SceneEvents::OpenCashOutDialog>([this](const auto&) { heard.push_back("cash-out form"); });
    probe->Listen<SceneEvents::OpenPaypalCashTipsDialog>([this](const auto&) { heard.push_back("route chooser"); });
    Step();
  }
  // Looks at the topmost dialog alone. The result is null before the reward appears and also when
  // another dialog covers it, so a non-null result shows that nothing opened on top.
  static CashRewardDialog* Reward() { return dynamic_cast<CashRewardDialog*>(UIManager::Instance()->GetTop()); }

  std::vector<std::string> heard;
};

// A player who taps the level clear as continue comes alive, anywhere on continue or on what the
// reward's buttons come up over, never finds the tap taken by a button of the reward that came up
// under the finger; once the reward has come up it takes taps as any pop-up does.
TEST_F(SettlementCashRewardTest, TapsMeantForTheClearAsTheCashRewardComesUpReachNoneOfItsButtons) {
  for (int level : {3, 10}) {
    SCOPED_TRACE(level);
    // The previous level's pass ends with "rules" in the list, which would spoil the check for an
    // empty one.
    heard.clear();
    SetProgress(level);
    MainStackSettlementDialog* s = Clear(level, true);
    ASSERT_NE(s, nullptr);
    // Stops on the first frame that has the reward, so the taps below start at the beginning of
    // its opening. The 600-step limit keeps a missing reward from hanging the test.
    for (int frame = 0; frame < 10 * 60 && !Reward(); ++frame) Step();
    ASSERT_NE(Reward(), nullptr) << "no cash reward came up";
    engine::GameObject* cont = s->View()->continueButton->gameObject();
    const engine::Vector2 centre = qmtest::UIDriver::CenterOf(cont);
    // A quarter of the width either side of the centre lands halfway to each edge, still on the
    // button.
    const float quarter = cont->transformAs<engine::RectTransform>()->rect().width / 4;
    std::vector<engine::Vector2> spots = {centre, {centre.x - quarter, centre.y}, {centre.x + quarter, centre.y}};
    for (const char* button : {"GiftCardButton", "PaypalButton", "RuleButton"})
      spots.push_back(qmtest::UIDriver::CenterOf(qmtest::UIDriver::Find(Reward()->gameObject()->Path() + "/Panel/" + button)));
    // The taps spread over the reward's first half second.
    for (const engine::Vector2& spot : spots) {
      driver.Tap(spot);
      // Six spots at 0.07 s each cover 0.42 s, and the reward must still be opening after the last
      // one. If its opening became shorter than that, the IsOpening check below would fail.
      StepSeconds(0.07);
    }
    EXPECT_EQ(heard, std::vector<std::string>{});
    EXPECT_NE(Reward(), nullptr) << "the reward still stands alone over the clear";

    EXPECT_TRUE(Reward()->IsOpening) << "the taps fell after its opening moment";
    for (int frame = 0; frame < 5 * 60 && Reward() && Reward()->IsOpening; ++frame) Step();
    ASSERT_NE(Reward(), nullptr);
    // Shows that the block on taps is lifted after opening: the same rule button that ignored the
    // early tap now answers exactly once.
    EXPECT_TRUE(driver.TapObject(Reward()->gameObject()->Path() + "/Panel/RuleButton"));
    Step(2);
    EXPECT_EQ(heard, std::vector<std::string>{"rules"});
    UIManager::Instance()->ClearAllDialogs(false);
    Step(2);
  }
}

// The reward over the level clear, as a player meets it, in a window of each shape: nothing of it
// lies on anything else, and none of its buttons stands anywhere on continue, whether continue
// keeps its place or a section's end has moved it up.
TEST_F(SettlementCashRewardTest, TheCashRewardOverTheLevelClearIsDrawnInEveryWindowShape) {
  // The window is given a callback that steps the game, so it can advance frames itself.
  qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("settlement"), [this] { Step(); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);
  for (int level : {3, 10}) {
    SetProgress(level);
    MainStackSettlementDialog* s = Clear(level, true);
    ASSERT_NE(s, nullptr);
    for (int frame = 0; frame < 10 * 60 && !Reward(); ++frame) Step();
    ASSERT_NE(Reward(), nullptr);
    // Lets the reward get past its opening before anything is measured or captured.
    StepSeconds(1.5);
    for (auto [width, height] : {std::pair{540, 960}, {338, 600}, {1000, 600}, {1920, 1080}}) {
      const std::string size = std::to_string(width) + "x" + std::to_string(height);
      SCOPED_TRACE(std::to_string(level) + " " + size);
      shots.window().Resize(width, height);
      // Gives the layout a few frames to follow the new window size before the picture is taken
      // and rectangles are read.
      Step(5);
      ASSERT_TRUE(shots.Take("cash_reward_over_clear_" + std::to_string(level) + "_" + size));
      const std::vector<qmtest::Overlap> overlaps = qmtest::Overlaps(Reward()->gameObject());
      EXPECT_TRUE(overlaps.empty()) << qmtest::Describe(overlaps);
      // Read again for each size, because a rectangle taken before the resize may no longer match
      // where continue stands.
      const engine::Rect cont = s->View()->continueButton->gameObject()->transformAs<engine::RectTransform>()->worldRect();
      for (engine::Button* b : Reward()->gameObject()->GetComponentsInChildren<engine::Button>()) {
        EXPECT_FALSE(b->gameObject()->transformAs<engine::RectTransform>()->worldRect().Overlaps(cont))
            << b->gameObject()->name() << " lies on continue";
      }
    }
    UIManager::Instance()->ClearAllDialogs(false);
    Step(2);
  }
}

}  // namespace
