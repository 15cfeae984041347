/*
 * Plays the daily bonus from opening to reward: a gift is drawn by weight from the daily_gift
 * table, opening a box shows it, and collecting or leaving afterwards grants it and marks the day.
 * Tests load their own gift rows before they open the dialog and read the result from the player's
 * coins, the day's collected flag and the reward events caught by the fixture. The server clock is
 * set by hand, so a test can move to the next day at will.
 */
#include "screens/meta/daily_bonus_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/bi_events.h"
#include "core/game_event_component.h"
#include "core/game_utils.h"
#include "core/scene_events.h"
#include "data/tables/table_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "meta_screen_fixture.h"
#include "runtime/game_runtime.h"

namespace {

class DailyBonusDialogTest : public qmtest::MetaScreenTest {
 protected:
  static constexpr long T0 = 1800000000L;

  DailyBonusDialogTest() {
    runtime->SyncServerTime(T0, true);
    // The listeners hang on a game object of their own, so they hear the reward events without
    // being part of the dialog.
    probe = engine::GameObject::Create("Probe");
    auto* events = GameEventComponent::Create(probe);
    events->Listen<BIEvents::LogDailyReward>([this](const auto& e) { rewards.push_back(e.id); });
    events->Listen<BIEvents::LogCoinGet>([this](const auto& e) { coinsLogged += e.num; });
    // A fixed seed makes the draws repeatable from run to run.
    GameUtils::Random().Seed(7);
  }

  // A row holds tab-separated columns: the first is the id, the fourth the number of coins and the
  // last the weight. ASSERT_TRUE in a helper returns from the helper only; the test itself goes
  // on.
  static void LoadGifts(const std::string& rows) {
    ASSERT_TRUE(TableManager::Instance().LoadOneTable("daily_gift", rows).ok);
  }
  DailyBonusDialog* Open() {
    auto* d = Push<DailyBonusDialog>(DailyBonusDialog::TEMPLATE_NAME);
    if (d) d->OnSceneRouted(*SceneEvents::OpenDailyBonusDialog::Create());
    Settle();
    return d;
  }
  int DialogCount() const { return UIManager::Instance()->DialogCount(); }

  engine::GameObject* probe = nullptr;
  std::vector<int> rewards;
  int coinsLogged = 0;
};

TEST_F(DailyBonusDialogTest, OpeningABoxShowsThePrizeAndCollectGrantsItOnceForToday) {
  // One row with a positive weight, so the draw can only give 1500 coins.
  LoadGifts("1\tcoin\t1\t1500\t1\n");
  ASSERT_FALSE(data->IsDailyBonusCollected(runtime->ServerNowSeconds()));
  DailyBonusDialog* d = Open();
  ASSERT_NE(d, nullptr);
  DailyBonusView* v = d->bonusView();
  const int coins = data->Coin();

  ASSERT_TRUE(Tap(v->reward2Button.Get()));
  EXPECT_TRUE(d->IsWaitCollect());
  EXPECT_FALSE(v->state1Go->activeInHierarchy());
  EXPECT_TRUE(v->state2Go->activeInHierarchy());
  EXPECT_EQ(v->coinText->text(), "+1,500");
  EXPECT_EQ(v->rewardImages[0]->sprite(), v->reward2Sprites[0]) << "the opened box has the chosen box's look";
  EXPECT_EQ(Count("e_ui_box_open"), 1);
  EXPECT_EQ(data->Coin(), coins) << "nothing is granted before collect";

  // Collect and then close, quickly: one grant.
  ASSERT_TRUE(Tap(v->collectButton.Get()));
  // Collect has already started the way out, so the close button and the back key must not grant a
  // second 1500.
  v->closeButton->Press();
  d->OnBackKey();
  Settle();
  EXPECT_EQ(data->Coin(), coins + 1500);
  EXPECT_EQ(rewards, std::vector<int>{1});
  EXPECT_EQ(coinsLogged, 1500);
  EXPECT_EQ(DialogCount(), 0);
  EXPECT_TRUE(data->IsDailyBonusCollected(runtime->ServerNowSeconds())) << "not twice a day";
  // 86400 seconds is one day, so the same clock time tomorrow opens the offer again.
  runtime->SyncServerTime(T0 + 86400, true);
  EXPECT_FALSE(data->IsDailyBonusCollected(runtime->ServerNowSeconds())) << "offered again the next day";
}

TEST_F(DailyBonusDialogTest, BackKeyWaitsForABoxThenCollectsOnTheWayOut) {
  // Row 1 has weight 0 and row 2 weight 5, so the draw must give row 2 and its 30 coins.
  LoadGifts("1\tcoin\t1\t20\t0\n2\tcoin\t1\t30\t5\n");
  DailyBonusDialog* d = Open();
  ASSERT_NE(d, nullptr);
  driver.PressBack();
  Settle();
  EXPECT_EQ(UIManager::Instance()->GetTop(), d) << "the back key does nothing before a box is open";

  const int coins = data->Coin();
  ASSERT_TRUE(Tap(d->bonusView()->reward1Button.Get()));
  ASSERT_NE(d->Reward(), nullptr);
  EXPECT_EQ(d->Reward()->Id(), 2) << "a row of weight 0 is never drawn";
  Tap(d->bonusView()->reward3Button.Get());  // a second box does not open
  // With a box open the back key grants the reward as it closes the dialog.
  driver.PressBack();
  Settle();
  EXPECT_EQ(data->Coin(), coins + 30);
  EXPECT_EQ(DialogCount(), 0);
}

TEST_F(DailyBonusDialogTest, ClosingBeforeChoosingRecordsNothing) {
  LoadGifts("1\tcoin\t1\t20\t1\n");
  DailyBonusDialog* d = Open();
  ASSERT_NE(d, nullptr);
  const int coins = data->Coin();
  ASSERT_TRUE(Tap(d->bonusView()->closeButton.Get()));
  Settle();
  EXPECT_EQ(DialogCount(), 0);
  EXPECT_EQ(data->Coin(), coins);
  EXPECT_FALSE(data->IsDailyBonusCollected(runtime->ServerNowSeconds()));
  EXPECT_TRUE(rewards.empty());
}

TEST_F(DailyBonusDialogTest, NothingToDrawKeepsTheBoxesShutAndShowsNoCoins) {
  // An empty table and one whose weights add up to 0 must end alike, with no reward to draw.
  for (const char* table : {"", "1\tcoin\t1\t20\t0\n2\tcoin\t1\t30\t0\n"}) {
    LoadGifts(table);
    DailyBonusDialog* d = Open();
    ASSERT_NE(d, nullptr);
    DailyBonusView* v = d->bonusView();
    EXPECT_FALSE(v->reward1Button->interactable());
    EXPECT_EQ(v->coinText->text(), "+0");
    Tap(v->reward1Button.Get());
    d->OpenRewardBox(2, v->reward3Sprites);  // even asked directly, nothing opens
    EXPECT_FALSE(d->IsWaitCollect());
    EXPECT_FALSE(v->state2Go->activeInHierarchy());
    const int coins = data->Coin();
    Tap(v->closeButton.Get());
    Settle();
    EXPECT_EQ(DialogCount(), 0);
    EXPECT_EQ(data->Coin(), coins);
    EXPECT_FALSE(data->IsDailyBonusCollected(runtime->ServerNowSeconds()));
  }
}

TEST_F(DailyBonusDialogTest, MoreLooksThanImagesAreIgnored) {
  LoadGifts("1\tcoin\t1\t20\t1\n");
  DailyBonusDialog* d = Open();
  ASSERT_NE(d, nullptr);
  DailyBonusView* v = d->bonusView();
  // Three sprites more than there are images; the extra ones must be dropped, not written past the
  // end of rewardImages.
  std::vector<std::shared_ptr<engine::Sprite>> many(v->rewardImages.size() + 3, v->reward1Sprites[0]);
  d->OpenRewardBox(5, many);  // an index past the boxes and too many sprites
  EXPECT_TRUE(d->IsWaitCollect());
  EXPECT_EQ(v->rewardImages[1]->sprite(), v->reward1Sprites[0]);
}

}  // namespace
