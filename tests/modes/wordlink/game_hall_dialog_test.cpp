/*
 * Opens the four-mode hall above the shell it relies on and drives it by taps and stepped time.
 * Event listeners collect the requests to switch mode and the offers of a daily bonus, and the
 * tests read these to see what a tap or a delay caused. The Cross guide covers the hall until
 * Cross has been entered, so a test that taps another card must end the guide first. Progress, the
 * lock feature and levels have to be set before the hall is opened, because it reads them while it
 * is being set up.
 */
#include "modes/wordlink/game_hall_dialog.h"

#include <gtest/gtest.h>

#include "core/top_button_events.h"
#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/screen.h"
#include "engine/ui/text.h"
#include "runtime/bg_manager.h"
#include "runtime/scene_logic.h"
#include "support/shot_window.h"
#include "support/source_files.h"
#include "ui/common_top_layer.h"
#include "ui/dynamic_mask.h"
#include "ui/guide_layer.h"
#include "ui/guide_layer_template.h"
#include "ui/tab_navigation_layer.h"
#include "ui/top_flags.h"
#include "ui/ui_dialogs.h"
#include "word_link_screen_fixture.h"

namespace {

using Json = Nivra::Json;

// Every answer has coin 0, so the Cross screen opened from the hall has no coin guide of its own
// to show.
Json SmallCross() {
  return Json{{"letters", "CATOW"}, {"w", 3}, {"h", 3}, {"answers", {"0:0:0:CAT:0", "0:0:1:COW:0", "2:0:1:TO:0"}}};
}
Json SmallConnect() { return Json{{"letters", "stone"}, {"answers", {"ten:0", "net:0", "note:0"}}}; }

// Keeps the fields of a switch request, so a test can check them after the event has been handled.
struct Switch {
  PuzzleType type;
  int level;
  engine::Color themeColor;
};

// The four-mode hall pushed by name over the shell it needs (top bar, tab bar, tutorial overlay,
// backgrounds), with the lock feature switched as the test asks and the switch requests recorded.
class GameHallDialogTest : public qmtest::WordLinkScreenTest {
 protected:
  // The work sits in a separate void method because Relaunch needs it again and because the fatal
  // ASSERT macros cannot be used in a constructor.
  GameHallDialogTest() { SetUpShell(); }

  // Sets up tables, dialogs, layers, levels and listeners, in that order. It runs once for each
  // launch, so whatever it registers must be dropped by Relaunch before the next call.
  void SetUpShell() {
    for (const char* table : {"background", "level_bg_reward"}) {
      ASSERT_TRUE(TableManager::Instance().LoadOneTable(table, qmtest::ShippedTable(table)).ok) << table;
    }
    SetLockFeature(true);
    UIDialogs::Register();
    // The shell's registration installs the audio service; sounds are recorded again.
    GameDialogBase::SetSoundPlayer([this](const std::string& sound, float) {
      sounds.push_back(sound);
      return true;
    });
    CommonTopLayer::Load();
    TabNavigationLayer::Load();
    GuideLayerTemplate::Register();
    GuideLayer::Load();
    // Cross gets three levels, Connect two and Spell none. The test of recorded levels relies on
    // these counts.
    WordLinkLevels::SetLevels(PuzzleType::MainCross, {SmallCross(), SmallCross(), SmallCross()});
    WordLinkLevels::SetLevels(PuzzleType::MainConnect, {SmallConnect(), SmallConnect()});
    words = {"CAT", "COW", "TO", "TEN", "NET", "NOTE"};
    // The listeners capture this fixture and are kept in its list, which Relaunch empties before a
    // new start.
    listeners.push_back(EventManager::Instance()->Listen<SceneEvents::SwitchToPuzzleDialog>(
        [this](const SceneEvents::SwitchToPuzzleDialog& e) {
          switches.push_back({e.puzzleType, e.level, e.themeColor});
        }));
    listeners.push_back(EventManager::Instance()->Listen<SceneEvents::OpenDailyBonusDialog>(
        [this](const SceneEvents::OpenDailyBonusDialog&) { ++bonusOffers; }));
    Step(2);
  }

  // Replaces the feature table by a single tab-separated row whose last column is the switch. A
  // failed ASSERT leaves only this helper, not the test that called it.
  static void SetLockFeature(bool on) {
    ASSERT_TRUE(TableManager::Instance().LoadOneTable("feature", std::string("1\t1\t") + (on ? "1" : "0") + "\n").ok);
  }
  // The highest level is kept one above the highest cleared one, as real progress has it: 30
  // passed means level 31 is next.
  void SetPassedStackLevels(int passed) {
    PuzzleRecord* stack = data->GetPuzzleRecord(PuzzleType::MainStack);
    stack->SetMaxClearLevel(passed);
    stack->SetMaxLevel(passed + 1);
  }

  // Init has to follow the push, and two frames then let the hall settle. EXPECT is used because a
  // method that returns a value cannot contain ASSERT; callers therefore check for null.
  GameHallDialog* OpenHall(bool fade = false) {
    auto* hall = UIManager::Instance()->PushDialog<GameHallDialog>(GameHallDialog::TEMPLATE_NAME);
    EXPECT_NE(hall, nullptr);
    if (!hall) return nullptr;
    hall->Init(fade);
    Step(2);
    return hall;
  }
  // The player has read the guide: it ends as a tap on its step would end it.
  void DismissGuide(GameHallDialog* hall) {
    // The guide is ended by its step id, since a real tap through its hole would enter Cross and
    // close the hall. The wait covers the time the overlay takes to go.
    if (hall->guider) hall->guider->TriggerGuideEnd(GameHallDialog::GUIDE_ENTER_CROSS);
    StepSeconds(0.4);
    ASSERT_FALSE(GuideLayer::IsShowing());
  }
  // A later launch of the game (the first one offers no daily bonus): the runtime and the shell
  // start afresh over the same preferences.
  void Relaunch() {
    // Listeners go before the singletons are reset; SetUpShell adds new ones to the event manager
    // of the new run.
    listeners.clear();
    engine::Engine::Get().Reset();
    SingletonRegistry::ResetAllForTesting();
    LoadTuning({{ENERGY_CAP, 5}, {ENERGY_STEP, 60}});
    LoadStrings();
    // Both pointers are fetched again because the reset leaves the old ones pointing at objects of
    // the previous run.
    runtime = GameRuntime::Instance();
    data = &runtime->GetUserData();
    // These two calls are made for their side effect of creating the managers; the results are not
    // needed.
    UIManager::Instance();
    PuzzleManager::Instance();
    WordLinkScreens::Register();
    SetUpShell();
  }

  // Plain pointers into the view, to be used only while the hall is open.
  struct ModeParts {
    engine::Button* button;
    engine::GameObject* lock;
    engine::GameObject* level;
    engine::Text* condition;
  };
  // The order Cross, Connect, Spell, Stack is relied on by the tests, which match it by index with
  // their expected values.
  static std::vector<ModeParts> Parts(GameHallDialog* hall) {
    GameHallView* v = hall->View();
    return {{v->wordCrossButton.Get(), v->wordCrossLockGo.Get(), v->wordCrossLevelGo.Get(),
             v->wordCrossConditionText.Get()},
            {v->wordConnectButton.Get(), v->wordConnectLockGo.Get(), v->wordConnectLevelGo.Get(),
             v->wordConnectConditionText.Get()},
            {v->wordSpellButton.Get(), v->wordSpellLockGo.Get(), v->wordSpellLevelGo.Get(),
             v->wordSpellConditionText.Get()},
            {v->wordStackButton.Get(), v->wordStackLockGo.Get(), v->wordStackLevelGo.Get(),
             v->wordStackConditionText.Get()}};
  }

  // Requests add up over a whole test, so a second entry is found at index 1 and not 0.
  std::vector<Switch> switches;
  int bonusOffers = 0;
};

TEST_F(GameHallDialogTest, ModesOpenByPassedStackLevelsAndLockedOnesCannotBeEntered) {
  struct Case {
    int passed;
    std::vector<bool> open;  // Cross, Connect, Spell, Stack
  };
  const std::vector<std::string> conditions = {"Clear 0 levels to unlock", "Clear 10 levels to unlock",
                                               "Clear 15 levels to unlock", "Clear 20 levels to unlock"};
  // The three values probe the limits 0, 10, 15 and 20: 12 opens two modes, 19 is one short of
  // Stack and 20 shows that the limit itself is enough.
  for (const Case& c : {Case{12, {true, true, false, false}}, Case{19, {true, true, true, false}},
                        Case{20, {true, true, true, true}}}) {
    SCOPED_TRACE(c.passed);
    // The previous hall is closed so that a new one reads the changed progress.
    UIManager::Instance()->ClearAllDialogs(false);
    Step(2);
    SetPassedStackLevels(c.passed);
    GameHallDialog* hall = OpenHall();
    ASSERT_NE(hall, nullptr);
    const auto parts = Parts(hall);
    for (std::size_t i = 0; i < parts.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(parts[i].lock->activeSelf(), !c.open[i]);
      EXPECT_EQ(parts[i].level->activeSelf(), c.open[i]);
      EXPECT_EQ(parts[i].button->interactable(), c.open[i]);
      // The condition text is filled in on open cards too, so it is checked without regard to the
      // lock.
      EXPECT_EQ(parts[i].condition->text(), conditions[i]);
    }
  }

  // 12 passed: a tap on the locked Spell card does nothing, one on Connect enters it.
  UIManager::Instance()->ClearAllDialogs(false);
  Step(2);
  SetPassedStackLevels(12);
  // The reference turns false once the hall is destroyed, which the last check uses; a plain
  // pointer could not show that.
  engine::Ref<GameHallDialog> hall = OpenHall();
  DismissGuide(hall.Get());
  driver.TapOn(hall->View()->wordSpellButton.Get());
  // A few frames give a wrongly sent request time to arrive before its absence is checked.
  Step(5);
  EXPECT_TRUE(switches.empty());
  ASSERT_TRUE(hall);
  driver.TapOn(hall->View()->wordConnectButton.Get());
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(switches[0].type, PuzzleType::MainConnect);
  StepSeconds(0.5);
  EXPECT_FALSE(hall) << "the hall pops itself on the way to the mode";
}

TEST_F(GameHallDialogTest, WithTheLockFeatureOffNoLockShowsAndEveryModeActs) {
  SetLockFeature(false);
  // With the feature on, no passed levels would leave only Cross open, so three of the four cards
  // depend on the switch.
  SetPassedStackLevels(0);
  engine::Ref<GameHallDialog> hall = OpenHall();
  ASSERT_TRUE(hall);
  for (const ModeParts& p : Parts(hall.Get())) {
    EXPECT_FALSE(p.lock->activeSelf());
    EXPECT_TRUE(p.level->activeSelf());
    EXPECT_TRUE(p.button->interactable());
  }
  DismissGuide(hall.Get());
  driver.TapOn(hall->View()->wordStackButton.Get());
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(switches[0].type, PuzzleType::MainStack);
}

TEST_F(GameHallDialogTest, EachModeEntersItsRecordedLevelWithinItsLevelsAndNoEnergy) {
  SetPassedStackLevels(30);
  SetEnergy(2);
  // Cross stands beyond its three levels; Connect has no progress; Spell has no levels here.
  WordLinkLevels::GetRecord(PuzzleType::MainCross)->SetMaxLevel(7);
  engine::Ref<GameHallDialog> hall = OpenHall();
  ASSERT_TRUE(hall);
  // Cross is limited from 7 to its three levels, Connect starts at 1 without progress, Spell falls
  // back to 1 without levels, and Stack continues at 30 + 1.
  EXPECT_EQ(hall->wordCrossLevel, 3);
  EXPECT_EQ(hall->wordConnectLevel, 1);
  EXPECT_EQ(hall->wordSpellLevel, 1);
  EXPECT_EQ(hall->wordStackLevel, 31);
  EXPECT_EQ(hall->View()->wordCrossLevelText->text(), "Level 3");
  EXPECT_EQ(hall->View()->wordConnectLevelText->text(), "Level 1");
  EXPECT_EQ(CommonTopLayer::Instance()->GetCurrentState(), TopFlags::SHOP_SHOW | TopFlags::SETTING_BTN_SHOW);

  DismissGuide(hall.Get());
  // Hidden explicitly, so that the check after the tap proves that entering a mode shows it again.
  BGManager::Instance()->HideNormalBackground();
  driver.TapOn(hall->View()->wordConnectButton.Get());
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(switches[0].type, PuzzleType::MainConnect);
  EXPECT_EQ(switches[0].level, 1);
  const auto used = runtime->GetBackgroundInfo(data->GetSkinRecord().GetUsedSkin());
  ASSERT_TRUE(used);
  EXPECT_EQ(switches[0].themeColor, used->themeColor);
  EXPECT_TRUE(BGManager::Instance()->IsShowNormalBackground()) << "the mode is entered over the player's background";
  StepSeconds(0.5);
  EXPECT_EQ(BGManager::Instance()->CurrentBgInfo().id, used->id);
  // The energy set at the start is unchanged: entering from the hall costs none.
  EXPECT_EQ(data->Energy(), 2);
  EXPECT_EQ(Count("click"), 1);
}

TEST_F(GameHallDialogTest, FadeInReachesFullAlphaInThreeTenthsThenHidesTheNormalBackground) {
  BGManager* bg = BGManager::Instance();
  bg->ShowNormalBackground();
  auto* hall = UIManager::Instance()->PushDialog<GameHallDialog>(GameHallDialog::TEMPLATE_NAME);
  ASSERT_NE(hall, nullptr);
  hall->Init(true);
  EXPECT_FLOAT_EQ(hall->View()->canvasGroup->alpha(), 0.0f);
  StepSeconds(0.15);
  // Halfway through the fade the bounds are wide, so the check does not depend on its curve or on
  // exact frame times.
  EXPECT_GT(hall->View()->canvasGroup->alpha(), 0.2f);
  EXPECT_LT(hall->View()->canvasGroup->alpha(), 0.95f);
  EXPECT_TRUE(bg->IsShowNormalBackground()) << "still fading in";
  // Brings the total to 0.35 s, just past the fade of 0.3 s.
  StepSeconds(0.2);
  EXPECT_FLOAT_EQ(hall->View()->canvasGroup->alpha(), 1.0f);
  EXPECT_FALSE(bg->IsShowNormalBackground());

  UIManager::Instance()->ClearAllDialogs(false);
  Step(2);
  bg->ShowNormalBackground();
  hall = OpenHall(false);
  EXPECT_FLOAT_EQ(hall->View()->canvasGroup->alpha(), 1.0f);
  EXPECT_FALSE(bg->IsShowNormalBackground()) << "hidden at once without a fade";
}

TEST_F(GameHallDialogTest, FadeAndDelayedChecksDoNotOutliveTheHall) {
  // The first launch never offers the bonus, so without a second one the count of zero below would
  // prove nothing.
  Relaunch();
  ASSERT_FALSE(runtime->IsFirstEnterGame());
  ASSERT_TRUE(runtime->SyncServerTime(1'760'000'000, true));
  BGManager* bg = BGManager::Instance();
  bg->ShowNormalBackground();
  auto* hall = UIManager::Instance()->PushDialog<GameHallDialog>(GameHallDialog::TEMPLATE_NAME);
  ASSERT_NE(hall, nullptr);
  hall->Init(true);
  // Stops a third of the way into the fade, with both its end and the delayed check still pending.
  StepSeconds(0.1);
  ASSERT_TRUE(GuideLayer::IsShowing());
  UIManager::Instance()->ClearAllDialogs(false);
  StepSeconds(1.0);
  EXPECT_TRUE(bg->IsShowNormalBackground()) << "the fade's end never ran";
  // The guide has gone with the hall, so a check that was still running would find no overlay in
  // its way. Zero offers therefore means that it was dropped.
  EXPECT_EQ(bonusOffers, 0);
  EXPECT_FALSE(GuideLayer::IsShowing()) << "the guide goes with the hall";
}

TEST_F(GameHallDialogTest, DailyBonusIsNotOfferedWhileTheCrossGuideShows) {
  Relaunch();
  ASSERT_FALSE(runtime->IsFirstEnterGame());
  ASSERT_TRUE(runtime->SyncServerTime(1'760'000'000, true));
  OpenHall();
  ASSERT_TRUE(GuideLayer::IsShowing());
  StepSeconds(0.6);
  EXPECT_EQ(bonusOffers, 0);

  // The same check with the overlay gone does offer it.
  UIManager::Instance()->ClearAllDialogs(false);
  Step(2);
  // Cross has still not been entered, so the guide appears again. Hiding only the overlay leaves
  // everything else as in the first half, which ties the offer to it alone.
  OpenHall();
  GuideLayer::Hide();
  StepSeconds(0.6);
  EXPECT_EQ(bonusOffers, 1);
}

TEST_F(GameHallDialogTest, CrossGuideShowsUntilCrossIsEnteredThroughItsHole) {
  // With this logic added the switch request is carried out and opens the Cross screen; the other
  // tests only record it.
  runtime->AddLogic<SceneLogic>();
  SetPassedStackLevels(12);
  engine::Ref<GameHallDialog> hall = OpenHall();
  ASSERT_TRUE(hall);
  StepSeconds(0.6);
  ASSERT_TRUE(GuideLayer::IsShowing());
  DynamicMask* mask = GuideLayer::GetDynamicMask();
  EXPECT_EQ(mask->type, DynamicMask::MaskType::Circle);
  EXPECT_FLOAT_EQ(mask->radius, GameHallDialog::GUIDE_HOLE_RADIUS);
  EXPECT_TRUE(mask->penetrate);
  // The button position is converted to the mask's own coordinates, because the hole is placed in
  // those.
  const engine::Vector3 centre = mask->WorldToLocalPos(hall->View()->wordCrossButton->transform()->position());
  EXPECT_NEAR(mask->x, centre.x, 0.01f);
  EXPECT_NEAR(mask->y, centre.y, 0.01f);
  EXPECT_EQ(GuideLayer::Instance()->msgText->text(), "Tap to enter level!");
  EXPECT_TRUE(GuideLayer::Instance()->guideHandGo->activeSelf());
  EXPECT_FALSE(hall->View()->scrollRect->vertical()) << "the hole must stay over the button";

  // The overlay takes a tap on the Connect card; the Cross card answers through the hole.
  driver.TapOn(hall->View()->wordConnectButton.Get());
  Step(5);
  EXPECT_TRUE(switches.empty());
  driver.TapOn(hall->View()->wordCrossButton.Get());
  ASSERT_EQ(switches.size(), 1u);
  EXPECT_EQ(switches[0].type, PuzzleType::MainCross);
  EXPECT_EQ(switches[0].level, 1);
  StepSeconds(1.0);
  EXPECT_FALSE(GuideLayer::IsShowing());
  EXPECT_FALSE(hall);
  auto* cross = Top<MainCrossPuzzleDialog>();
  ASSERT_NE(cross, nullptr) << "routing opened the Cross screen";
  EXPECT_EQ(cross->GetState(), BaseCrossPuzzleDialog::State::Play);

  // Once Cross has been entered the hall shows no guide and every open mode answers its tap.
  UIManager::Instance()->ClearAllDialogs(false);
  Step(2);
  hall = OpenHall();
  ASSERT_TRUE(hall);
  StepSeconds(0.6);
  EXPECT_FALSE(GuideLayer::IsShowing());
  EXPECT_TRUE(hall->View()->scrollRect->vertical());
  driver.TapOn(hall->View()->wordConnectButton.Get());
  // The earlier entry into Cross is still in the list, so this one is the second.
  ASSERT_EQ(switches.size(), 2u);
  EXPECT_EQ(switches[1].type, PuzzleType::MainConnect);
}

TEST_F(GameHallDialogTest, SettingsOfTheTopBarAnswerOnlyTheHallsTag) {
  int opened = 0;
  listeners.push_back(EventManager::Instance()->Listen<SceneEvents::OpenSettingDialog>(
      [&](const SceneEvents::OpenSettingDialog&) { ++opened; }));
  GameHallDialog* hall = OpenHall();
  // The top bar is shared between dialogs and its event carries the name of the one addressed, so
  // the hall must ignore a foreign name.
  EventManager::GlobalSend(TopButtonEvents::SettingButtonClick::Create("Main_Dialog"));
  EXPECT_EQ(opened, 0);
  EventManager::GlobalSend(TopButtonEvents::SettingButtonClick::Create(hall->DialogName()));
  EXPECT_EQ(opened, 1);
}

// The hall in the game window, with the guide over it and once the guide has gone, written to
// shots/wordlink/ in the build folder to be looked at.
class GameHallWindowTest : public GameHallDialogTest {
 protected:
  // Resets the engine and puts the screen back to 1080 by 1920, so the size used for the window
  // does not carry over into later tests of the same process.
  ~GameHallWindowTest() override {
    engine::Engine::Get().Reset();
    engine::Screen::SetSize(1080, 1920);
  }
};

TEST_F(GameHallWindowTest, ScreenshotsOfTheHallWithItsGuideAndWithoutIt) {
  // The callback lets the window advance the game through the fixture's own Step.
  qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("wordlink"), [this] { Step(); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);
  SetPassedStackLevels(12);
  WordLinkLevels::GetRecord(PuzzleType::MainCross)->SetMaxLevel(3);
  GameHallDialog* hall = OpenHall(true);
  ASSERT_NE(hall, nullptr);
  // Well past the fade of 0.3 s, so the picture shows the hall at full alpha with the guide over
  // it.
  StepSeconds(0.8);
  qmtest::WindowCapture guideShot;
  ASSERT_TRUE(shots.Take("game_hall_guide", guideShot));
  EXPECT_TRUE(qmtest::LooksDrawn(guideShot, 20));
  DismissGuide(hall);
  qmtest::WindowCapture hallShot;
  ASSERT_TRUE(shots.Take("game_hall", hallShot));
  EXPECT_TRUE(qmtest::LooksDrawn(hallShot, 20));
}

}  // namespace
