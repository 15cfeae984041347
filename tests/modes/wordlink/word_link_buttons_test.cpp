/*
 * Presses the side buttons of the Cross and Connect screens and checks what they cause: rewarded
 * videos and their coins, settings, extra words, dictionary, shuffle and the automated step.
 * Listeners stand in for the dialogs these buttons ask for, counting the requests and keeping the
 * collect callback of the reward popup so that a test can call it at a chosen moment. Video
 * availability is steered through the ad start, a test override and posted native messages, and
 * its order relative to opening a screen matters. The last tests add the guide layer and follow
 * the coin guide and the coin pulse of Cross.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/bi_events.h"
#include "core/deploy_settings.h"
#include "core/event_manager.h"
#include "core/scene_events.h"
#include "engine/animation/animation.h"
#include "engine/native_messages.h"
#include "engine/ui/graphic.h"
#include "platform/desktop/desktop_native_plugin.h"
#include "runtime/ad_manager.h"
#include "ui/dynamic_mask.h"
#include "ui/guide_layer.h"
#include "ui/guide_layer_template.h"
#include "word_link_screen_fixture.h"

namespace {

using Json = Nivra::Json;
using CrossState = BaseCrossPuzzleDialog::State;
using ConnectState = BaseConnectPuzzleDialog::State;

// C A T
// O . O
// W
// COW (down) carries the coins.
Json CatCowTo() {
  return Json{{"letters", "CATOW"}, {"w", 3}, {"h", 3}, {"answers", {"0:0:0:CAT:0", "0:0:1:COW:1", "2:0:1:TO:0"}}};
}
// The same grid with no coin on COW, so it differs from CatCowTo only in what depends on a coin
// answer.
Json CatCowToNoCoin() {
  return Json{{"letters", "CATOW"}, {"w", 3}, {"h", 3}, {"answers", {"0:0:0:CAT:0", "0:0:1:COW:0", "2:0:1:TO:0"}}};
}

constexpr int RV_COIN = 25;

// Both word-link screens with the rewarded-video tuning, the scene requests of their buttons
// recorded: the reward popup's collect is kept to be called as the player would.
class WordLinkButtonsTest : public qmtest::WordLinkScreenTest {
 protected:
  // The coin tuning is passed to the base fixture, so it is in place before a screen reads it.
  // Cross level 1 has a coin answer and level 2 has none.
  WordLinkButtonsTest() : WordLinkScreenTest({{LEVEL_RV_COIN, RV_COIN}}) {
    WordLinkLevels::SetLevels(PuzzleType::MainCross, {CatCowTo(), CatCowToNoCoin()});
    WordLinkLevels::SetLevels(PuzzleType::MainConnect, {Json{{"letters", "TONE"}, {"answers", {"ONE:0", "TON:0"}}}});
    words = {"CAT", "COW", "TO", "ONE", "TON", "NET"};
    auto* bus = EventManager::Instance();
    listeners.push_back(bus->Listen<BIEvents::LogTapRvCoinGameBtn>([this](const auto&) { ++rvTaps; }));
    // Only coins gained from a video are kept; other gains raise the same event with another
    // reason.
    listeners.push_back(bus->Listen<BIEvents::LogCoinGet>([this](const BIEvents::LogCoinGet& e) {
      if (e.reason == BIEvents::LogCoinGet::Reason::RV) rvCoinLogs.push_back(e.num);
    }));
    // No popup opens here. The callback is stored because the player may collect late, even after
    // the screen has closed.
    listeners.push_back(bus->Listen<SceneEvents::OpenRewardedAdSuccessDialog>(
        [this](const SceneEvents::OpenRewardedAdSuccessDialog& e) {
          popupCoins.push_back(e.coinNum);
          collect = e.onCollect;
        }));
    listeners.push_back(bus->Listen<SceneEvents::OpenSettingDialog>([this](const auto&) { ++settingOpens; }));
    listeners.push_back(bus->Listen<SceneEvents::OpenExtraWordDialog>([this](const auto&) { ++extraOpens; }));
    listeners.push_back(bus->Listen<SceneEvents::OpenDictionaryDialog>([this](const auto&) { ++dictionaryOpens; }));
  }
  // The override is not part of the fixture, so it is put back for the tests that follow one that
  // made loading fail.
  ~WordLinkButtonsTest() override { DeploySettings::SetOverrideForTesting("desktop_ads_fail_load", "false"); }

  MainCrossPuzzleDialog* OpenCross(int lv = 1) { return Open<MainCrossPuzzleDialog>(lv); }
  MainConnectPuzzleDialog* OpenConnect() { return Open<MainConnectPuzzleDialog>(1); }
  engine::Button* RvButton(MainConnectPuzzleDialog* d) { return d->PuzzleView()->rvButton.Get(); }
  // The slot is in at offset 0 and out at 200 along x.
  engine::Vector3 RvButtonOffset(MainConnectPuzzleDialog* d) { return RvButton(d)->transform()->localPosition(); }
  bool RvButtonTakesTouches(MainConnectPuzzleDialog* d) { return RvButton(d)->targetGraphic()->raycastTarget(); }

  int rvTaps = 0;
  std::vector<int> rvCoinLogs;
  std::vector<int> popupCoins;
  // Empty until a popup has been requested. Calling it earlier would throw, so tests either assert
  // it or check the popup list first.
  std::function<void()> collect;
  int settingOpens = 0;
  int extraOpens = 0;
  int dictionaryOpens = 0;
};

TEST_F(WordLinkButtonsTest, CrossVideoPaysTheCoinsReadAtTheTapAsItEndsAndUnlocksTouchAfterASecond) {
  // Started before the screen opens, so that a video is ready when the button is set up.
  StartAds();
  MainCrossPuzzleDialog* d = OpenCross();
  ASSERT_NE(d, nullptr);
  engine::Button* button = d->PuzzleView()->rewardedAdButton.Get();
  EXPECT_EQ(d->PuzzleView()->rewardedAdCountText->text(), "+25");
  EXPECT_TRUE(button->IsInteractable()) << "a video is ready";
  SetCoins(0);
  // The text was read at set-up; the coins are read again at the tap.
  LoadTuning({{LEVEL_RV_COIN, 40}});

  driver.TapOn(button);
  EXPECT_EQ(rvTaps, 1);
  EXPECT_EQ(Count("click"), 1);
  EXPECT_FALSE(d->IsTouchEnabled());
  // The desktop plugin plays the video to its end within these frames.
  Step(3);
  ASSERT_EQ(popupCoins, std::vector<int>{40});
  EXPECT_EQ(data->Coin(), 40) << "paid as the video ends; collecting only shows it";
  EXPECT_FALSE(button->IsInteractable()) << "the video is used up";
  StepSeconds(1.1);
  EXPECT_TRUE(d->IsTouchEnabled());

  // The 40 coins were paid when the video ended, so collecting must neither add them again nor log
  // a second gain.
  collect();
  EXPECT_EQ(data->Coin(), 40);
  EXPECT_EQ(rvCoinLogs, std::vector<int>{40});
}

TEST_F(WordLinkButtonsTest, CrossVideoUnavailableOrClosedEarlyPaysNothing) {
  // No video at all: the tap is logged and clicked, nothing else.
  DeploySettings::SetOverrideForTesting("desktop_ads_fail_load", "true");
  StartAds();
  MainCrossPuzzleDialog* d = OpenCross();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->PuzzleView()->rewardedAdButton->IsInteractable());
  // Called directly because a tap would not get past a button that is not interactable.
  d->OnRewardedAdButtonClick();
  EXPECT_EQ(rvTaps, 1);
  EXPECT_TRUE(d->IsTouchEnabled());

  // A video closed before its end: no popup, the touch back after a second all the same.
  DeploySettings::SetOverrideForTesting("desktop_ads_fail_load", "false");
  // Reports a loaded video as the native side would, which makes the button usable without
  // reopening the screen.
  engine::NativeMessages::Post("AdManager", "onRewardedVideoLoadSuccess", "");
  Step(2);
  EXPECT_TRUE(d->PuzzleView()->rewardedAdButton->IsInteractable());
  // The scripted video starts and closes without a reward message in between, which is how an
  // early close looks to the game.
  DesktopNativePlugin::Get().ScriptAdAnswer("ShowRewardedVideo",
                                            {{"onRewardedVideoStarted", ""}, {"onRewardedVideoClosed", ""}});
  SetCoins(0);
  driver.TapOn(d->PuzzleView()->rewardedAdButton.Get());
  EXPECT_FALSE(d->IsTouchEnabled());
  StepSeconds(1.1);
  EXPECT_TRUE(d->IsTouchEnabled());
  EXPECT_TRUE(popupCoins.empty());
  EXPECT_EQ(data->Coin(), 0);
}

TEST_F(WordLinkButtonsTest, CoinsCollectedAfterTheScreenWentArePaidAllTheSame) {
  StartAds();
  MainConnectPuzzleDialog* d = OpenConnect();
  ASSERT_NE(d, nullptr);
  SetCoins(0);
  driver.TapOn(RvButton(d));
  Step(3);
  ASSERT_TRUE(collect);
  // The screen is destroyed before the callback runs, so collecting must not depend on the dialog
  // that started the video.
  UIManager::Instance()->ClearAllDialogs(false);
  Step(2);
  collect();
  EXPECT_EQ(data->Coin(), RV_COIN);
}

TEST_F(WordLinkButtonsTest, ConnectSlotJumpsAtSetUpThenSlidesWithTheVideosAvailability) {
  // Opened before the ads start, so the slot begins without a video and can later be seen to slide
  // in.
  MainConnectPuzzleDialog* d = OpenConnect();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->IsRvSlotShowing()) << "no video before the ads have started";
  EXPECT_EQ(RvButtonOffset(d), (engine::Vector3{200, 0, 0})) << "out at once, without the clip";
  EXPECT_FALSE(RvButtonTakesTouches(d));
  EXPECT_EQ(d->PuzzleView()->rewardedAdCountText->text(), "+25");

  StartAds();
  EXPECT_TRUE(d->IsRvSlotShowing());
  EXPECT_TRUE(RvButtonTakesTouches(d));
  auto* clips = d->PuzzleView()->rvSlotGo->GetComponent<engine::Animation>();
  EXPECT_TRUE(clips->IsPlaying("anim_RvSlot_appear"));
  // Long enough for the clip to end, after which the button rests at its inner position.
  StepSeconds(0.4);
  EXPECT_EQ(RvButtonOffset(d), (engine::Vector3{0, 0, 0}));

  // Watched: the video is used up and the slot goes out with its clip.
  SetCoins(0);
  driver.TapOn(RvButton(d));
  EXPECT_EQ(rvTaps, 1);
  Step(3);
  EXPECT_FALSE(d->IsRvSlotShowing());
  EXPECT_TRUE(clips->IsPlaying("anim_RvSlot_disappear"));
  // Touches are refused as soon as the slot starts to leave, not when the clip has finished.
  EXPECT_FALSE(RvButtonTakesTouches(d));
  ASSERT_TRUE(collect);
  collect();
  EXPECT_EQ(data->Coin(), RV_COIN);
}

TEST_F(WordLinkButtonsTest, ConnectVideoOnAScreenOpenedWithAVideoReady) {
  StartAds();
  MainConnectPuzzleDialog* d = OpenConnect();
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->IsRvSlotShowing());
  EXPECT_EQ(RvButtonOffset(d), (engine::Vector3{0, 0, 0})) << "in at once";
}

// Which controls act outside Play: the Cross shuffle, dictionary and video in any state; the Connect
// shuffle, dictionary and video, both extra-word buttons and the Cross settings only in Play.
TEST_F(WordLinkButtonsTest, ButtonsOutsidePlay) {
  StartAds();
  // One booster is given so that the Hint2 button can be used and put the screen into target
  // selection.
  data->AddBooster(BoosterType::CrossHint2, 1);
  MainCrossPuzzleDialog* cross = OpenCross();
  ASSERT_NE(cross, nullptr);
  DragLetters(cross->PuzzleView()->selectAreaView.Get(), {0, 1, 2});  // CAT
  StepSeconds(1.5);
  driver.TapOn(cross->PuzzleView()->hint2->boosterButton.Get());
  ASSERT_EQ(cross->GetState(), CrossState::WaitSelectTarget);
  // The handlers are called directly, so it is their own check of the state that is tested and not
  // whether a tap reaches them.
  cross->OnSettingButtonClick();
  cross->OnExtraWordButtonClick();
  EXPECT_EQ(settingOpens + extraOpens, 0);
  cross->OnDictionaryButtonClick();
  EXPECT_EQ(dictionaryOpens, 1);
  cross->OnRewardedAdButtonClick();
  EXPECT_EQ(rvTaps, 1);
  Step(3);
  EXPECT_EQ(popupCoins.size(), 1u);
  cross->OnShuffleButtonClick();
  EXPECT_FALSE(cross->IsTouchEnabled()) << "the shuffle runs";
  StepSeconds(1.2);
  // Passing no cell leaves target selection and returns the screen to Play.
  cross->DoHint2(nullptr);
  ASSERT_EQ(cross->GetState(), CrossState::Play);
  cross->OnSettingButtonClick();
  EXPECT_EQ(settingOpens, 1);
  driver.TapOn(cross->PuzzleView()->extraWordButton.Get());
  EXPECT_EQ(extraOpens, 1);

  UIManager::Instance()->ClearAllDialogs(false);
  Step(2);
  // The Cross part used up its video, so another is reported ready; otherwise the Connect button
  // would be idle for the wrong reason.
  engine::NativeMessages::Post("AdManager", "onRewardedVideoLoadSuccess", "");
  Step(2);
  MainConnectPuzzleDialog* connect = OpenConnect();
  ASSERT_NE(connect, nullptr);
  DragLetters(connect->PuzzleView()->selectAreaView.Get(), {0, 1, 2});  // TON
  StepSeconds(1.5);
  // The counters are shared by both halves of the test and still hold the Cross requests.
  dictionaryOpens = extraOpens = rvTaps = 0;
  driver.TapOn(connect->PuzzleView()->shuffleButton.Get());
  ASSERT_EQ(connect->GetState(), ConnectState::WaitAnim);
  // Read after the first shuffle tap, so the click of that tap is part of the baseline.
  const int clicks = Count("click");
  driver.TapOn(connect->PuzzleView()->shuffleButton.Get());
  driver.TapOn(connect->PuzzleView()->extraWordButton.Get());
  driver.TapOn(connect->PuzzleView()->dictionaryButton.Get());
  driver.TapOn(RvButton(connect));
  EXPECT_EQ(Count("click"), clicks) << "a second shuffle and the other buttons wait for the wheel";
  EXPECT_EQ(dictionaryOpens + extraOpens + rvTaps, 0);
  StepSeconds(0.6);
  EXPECT_EQ(connect->GetState(), ConnectState::Play);
  driver.TapOn(connect->PuzzleView()->dictionaryButton.Get());
  driver.TapOn(connect->PuzzleView()->extraWordButton.Get());
  EXPECT_EQ(dictionaryOpens + extraOpens, 2);
}

TEST_F(WordLinkButtonsTest, AutomatedPlayStepPaysAHint3WithDebugCoinsOnlyInPlay) {
  MainConnectPuzzleDialog* d = OpenConnect();
  ASSERT_NE(d, nullptr);
  // From an empty wallet the hint cannot be paid, so coins left over afterwards show that the step
  // added some itself.
  SetCoins(0);
  d->DoAIStep("anything");
  EXPECT_EQ(d->LiveHintMarkers(), 1u) << "the Hint3 marker is out";
  StepSeconds(3.0);
  // The amount is read instead of fixed, since only its staying the same during the shuffle
  // matters below.
  const int after = data->Coin();
  EXPECT_GT(after, 0);
  driver.TapOn(d->PuzzleView()->shuffleButton.Get());
  d->DoAIStep("");
  EXPECT_EQ(data->Coin(), after) << "not while the wheel shuffles";
}

// ---- the coin guide and the coin pulse of Cross ----

class CrossCoinGuideTest : public WordLinkButtonsTest {
 protected:
  // Registers the template and loads the layer before a screen opens, since the guide is shown as
  // part of opening Cross.
  CrossCoinGuideTest() {
    GuideLayerTemplate::Register();
    GuideLayer::Load();
    Step(2);
  }
  // A coin image without an animation counts as not pulsing, so this may be asked of cells that
  // carry no coin.
  static bool CoinPulses(CrossLetterTargetView* cell) {
    auto* clips = cell->coinImg->gameObject()->GetComponent<engine::Animation>();
    return clips && clips->IsPlaying(CrossLetterTargetView::COIN_CLIP);
  }
};

TEST_F(CrossCoinGuideTest, GuideLightsTheCoinAnswerAndHoldsTheBoardUntilGotIt) {
  MainCrossPuzzleDialog* d = OpenCross();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(GuideLayer::IsShowing());
  DynamicMask* mask = GuideLayer::GetDynamicMask();
  EXPECT_EQ(mask->type, DynamicMask::MaskType::RoundedRect);
  const float s = d->TargetLetterSize();
  // COW runs down from (0, 0): one cell wide, three long, 40 around it.
  EXPECT_FLOAT_EQ(mask->width, s + 40);
  EXPECT_FLOAT_EQ(mask->height, 3 * s + 40);
  EXPECT_FLOAT_EQ(mask->cornerRadius, 20);
  EXPECT_FALSE(mask->penetrate);
  // The second of the three cells is the middle of COW, so its centre is also the centre of the
  // hole.
  const engine::Vector3 centre = mask->WorldToLocalPos(d->GetLetterTargetView(0, 1)->transform()->position());
  EXPECT_NEAR(mask->x, centre.x, 0.01f);
  EXPECT_NEAR(mask->y, centre.y, 0.01f);
  EXPECT_EQ(GuideLayer::Instance()->msgText->text(), "Spell bonus word to collect coin!");
  EXPECT_EQ(GuideLayer::Instance()->continueButtonText->text(), "Got It");

  // The overlay takes the drag, the hole included.
  DragLetters(d->PuzzleView()->selectAreaView.Get(), {0, 1, 2});
  EXPECT_FALSE(d->Model()->IsAnswerFilled(d->PuzzleData()->Answers()[0]));

  // Taps the real button by its path in the overlay, which also checks that the layer stands where
  // it is expected.
  ASSERT_TRUE(driver.TapObject("UIManager/UICanvas/SafeArea/Overlay/Guide_Layer/Root/ContinueBtn"));
  StepSeconds(0.4);
  EXPECT_FALSE(GuideLayer::IsShowing());
  DragLetters(d->PuzzleView()->selectAreaView.Get(), {0, 1, 2});
  EXPECT_TRUE(d->Model()->IsAnswerFilled(d->PuzzleData()->Answers()[0]));

  // Shown again on the next entry: nothing remembers it.
  UIManager::Instance()->ClearAllDialogs(false);
  Step(2);
  EXPECT_FALSE(GuideLayer::IsShowing());
  ASSERT_NE(OpenCross(), nullptr);
  EXPECT_TRUE(GuideLayer::IsShowing());
}

TEST_F(CrossCoinGuideTest, NoGuideWithoutACoinAnswerOrOnALevelClearedBefore) {
  MainCrossPuzzleDialog* d = OpenCross(2);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(GuideLayer::IsShowing()) << "no coin answer";
  StepSeconds(6.0);
  for (const auto& cell : d->AllTargetLetters()) EXPECT_FALSE(CoinPulses(cell.Get()));

  UIManager::Instance()->ClearAllDialogs(false);
  Step(2);
  // Level 1 has the coin answer, so its being cleared is the one thing left that can suppress the
  // guide.
  WordLinkLevels::GetRecord(PuzzleType::MainCross)->PassLevel(1);
  ASSERT_NE(OpenCross(1), nullptr);
  EXPECT_FALSE(GuideLayer::IsShowing()) << "the level was cleared before";
}

TEST_F(CrossCoinGuideTest, CoinsOfTheCoinAnswerPulseInTurnEveryFiveSeconds) {
  MainCrossPuzzleDialog* d = OpenCross();
  ASSERT_NE(d, nullptr);
  // COW's O and W carry the coins (its C is CAT's). Open() stepped the first second: the O pulses
  // now, the W 0.1 s after it.
  StepSeconds(0.02);
  EXPECT_TRUE(CoinPulses(d->GetLetterTargetView(0, 1)));
  EXPECT_FALSE(CoinPulses(d->GetLetterTargetView(0, 2)));
  StepSeconds(0.15);
  EXPECT_TRUE(CoinPulses(d->GetLetterTargetView(0, 2)));
  // The shared C was made by CAT and carries no coin, so it must stay still.
  EXPECT_FALSE(CoinPulses(d->GetLetterTargetView(0, 0)));
  StepSeconds(0.5);
  EXPECT_FALSE(CoinPulses(d->GetLetterTargetView(0, 1)));
  // Adds up to about 5.17 s since the first pulse was due, so the O is in its second one.
  StepSeconds(4.5);
  EXPECT_TRUE(CoinPulses(d->GetLetterTargetView(0, 1)));
}

}  // namespace
