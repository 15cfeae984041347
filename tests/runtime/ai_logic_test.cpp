/*
 * Drives AILogic through events on the shared EventManager and watches what reaches the dialogs on
 * the stack. The fixture puts one AILogic in the scene, and SteppedDialog counts the steps it
 * receives, so the stepping tests push a dialog, let simulated time pass and read the counter. The
 * last test needs no dialog: it calls the AIStep functions directly, with lambdas in place of the
 * button presses.
 */
#include "runtime/ai_logic.h"

#include <gtest/gtest.h>

#include "core/ai_events.h"
#include "core/dialog_fixture.h"
#include "core/event_manager.h"
#include "runtime/game_runtime.h"

namespace {

// A dialog that counts the automatic steps it was asked for.
class SteppedDialog : public qmtest::ScriptedDialog {
 public:
  int steps = 0;
  // An automatic step carries an empty command, so any other text reaching the dialog fails the
  // test that is running.
  void DoAIStep(const std::string& command) override {
    EXPECT_EQ(command, "");
    ++steps;
  }
};

class AILogicTest : public qmtest::DialogStackTest {
 protected:
  AILogicTest() {
    RegisterDialog("Hall", 0.5f, 0.5f);
    RegisterDialog("Popup", 0.5f, 0.5f);
    logic = engine::GameObject::Create("AILogic")->AddComponent<AILogic>();
  }
  SteppedDialog* PushStepped(const std::string& name) { return Manager()->PushDialog<SteppedDialog>(name); }
  static void Send(std::unique_ptr<GameEvent> e) { EventManager::Instance()->Send(std::move(e)); }

  AILogic* logic = nullptr;
};

TEST_F(AILogicTest, StepsTheTopDialogFiveTimesASecondOnlyWhileOnAndAtRest) {
  SteppedDialog* hall = PushStepped("Hall");
  StepSeconds(1.0);
  EXPECT_EQ(hall->steps, 0) << "off at start";

  Send(AIEvents::StartAutoPlay::Create());
  StepSeconds(1.0);
  // Five steps are due in one second; one more or less is accepted because the timer need not line
  // up with the frames.
  EXPECT_GE(hall->steps, 4);
  EXPECT_LE(hall->steps, 6);

  // While the pop-up opens nothing steps; once at rest, the pop-up on top takes the steps.
  const int hallSteps = hall->steps;
  SteppedDialog* popup = PushStepped("Popup");
  ASSERT_TRUE(popup->IsOpening);
  StepSeconds(0.3);
  EXPECT_EQ(popup->steps, 0);
  StepSeconds(1.0);
  EXPECT_GT(popup->steps, 0);
  // The hall's count was taken before the push, so equality here covers both the opening and the
  // second at rest.
  EXPECT_EQ(hall->steps, hallSteps);

  // Touch off: no step.
  popup->SetTouchEnabled(false);
  const int popupSteps = popup->steps;
  StepSeconds(1.0);
  EXPECT_EQ(popup->steps, popupSteps);

  // Touch goes back on first, so that only the stop event can explain a count that stays the same.
  popup->SetTouchEnabled(true);
  Send(AIEvents::StopAutoPlay::Create());
  StepSeconds(1.0);
  EXPECT_EQ(popup->steps, popupSteps);
}

TEST_F(AILogicTest, ReportsItsStateWhenAsked) {
  std::vector<bool> answers;
  Send(AIEvents::CurrentAutoPlayState::Create([&](bool on) { answers.push_back(on); }));
  Send(AIEvents::StartAutoPlay::Create());
  // No frame is stepped between asking and checking, so the answer has to arrive inside Send.
  Send(AIEvents::CurrentAutoPlayState::Create([&](bool on) { answers.push_back(on); }));
  Send(AIEvents::CurrentAutoPlayState::Create(nullptr));  // no onResult: nothing happens
  EXPECT_EQ(answers, (std::vector<bool>{false, true}));
}

TEST_F(AILogicTest, TheStarterSwitchesAutoPlayOnOnceLoadingHasFinished) {
  GameRuntime* runtime = GameRuntime::Instance();
  SteppedDialog* hall = PushStepped("Hall");
  AutoPlayStarter::Create();
  StepSeconds(1.0);
  EXPECT_EQ(hall->steps, 0);
  // The fixture's own AILogic has no parent and is not found under the runtime, so null means that
  // the starter has attached nothing yet.
  EXPECT_EQ(runtime->GetComponentInChildren<AILogic>(), nullptr);

  runtime->SetLoadingComplete(true);
  StepSeconds(1.0);
  AILogic* attached = runtime->GetComponentInChildren<AILogic>();
  ASSERT_NE(attached, nullptr);
  EXPECT_TRUE(attached->isAutoPlayEnabled);
  EXPECT_GT(hall->steps, 0);
  EXPECT_TRUE(logic->isAutoPlayEnabled) << "every listener hears the switch";
  EXPECT_EQ(engine::GameObject::Find("AutoPlayStarter"), nullptr) << "its work is done";
}

TEST_F(AILogicTest, PuzzleAndLevelClearStepsTakeTheirTurnOnlyWhenTheyCan) {
  UserData& user = GameRuntime::Instance()->GetUserData();
  struct Case {
    bool inPlay, usable;
    bool taken;
  } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
  for (const auto& c : cases) {
    // Read anew for each case, since a step that is taken leaves the balance higher for the next
    // one.
    const int coins = user.Coin();
    int presses = 0;
    EXPECT_EQ(AIStep::PuzzleHint(c.inPlay, c.usable, AIStep::HINT1_DEBUG_COINS,
                                 [&] {
                                   EXPECT_EQ(user.Coin(), coins + AIStep::HINT1_DEBUG_COINS) << "the coins come first";
                                   ++presses;
                                 }),
              c.taken);
    EXPECT_EQ(presses, c.taken ? 1 : 0);
    EXPECT_EQ(user.Coin(), coins + (c.taken ? AIStep::HINT1_DEBUG_COINS : 0));
  }
  int continues = 0;
  EXPECT_FALSE(AIStep::LevelClear(30, 30, [&] { ++continues; })) << "the last level stays";
  EXPECT_TRUE(AIStep::LevelClear(31, 30, [&] { ++continues; }));
  EXPECT_EQ(continues, 1);
}

}  // namespace
