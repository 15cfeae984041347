/*
 * Drives the dialog stack through pushes, pops and clears on a stepped clock and checks sorting
 * orders, mask, touch blocker, page records and event order. The dialog at position n, counted
 * from 0 at the bottom, sorts at (n + 1) * 100, and the mask goes 50 below the dialog it belongs
 * to. An ordinary push or pop holds the blocker 1 above the moving dialog, and once settled it
 * rests 1 below the top one. The journal collects the hooks and events in the order they happen. A
 * test must step past a clip before it asserts the settled state.
 */
#include "core/ui_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/float_layer_base.h"
#include "dialog_fixture.h"
#include "engine/ui/input.h"
#include "engine/ui/screen.h"
#include "support/log_recorder.h"
#include "support/ui_driver.h"

namespace {

using qmtest::DialogStackTest;
using qmtest::ScriptedDialog;

class UIManagerTest : public DialogStackTest {
 protected:
  // The two numbers are the lengths of the open and the close clip in seconds. The 0.5 s steps in
  // the tests are chosen to outlast the 0.4 s open, so a longer clip here would break their
  // timing. "Instant" has no clip to wait for.
  UIManagerTest() {
    RegisterDialog("A", 0.4f, 0.3f);
    RegisterDialog("B", 0.4f, 0.3f);
    RegisterDialog("C", 0.4f, 0.3f);
    RegisterDialog("Instant", 0.0f, 0.0f);
  }
  // The driver advances frames through the fixture's Step, so key presses run on the same clock as
  // the clips.
  qmtest::UIDriver driver{[this] { Step(); }};
};

TEST_F(UIManagerTest, FirstPushHasNoMaskAndLowersBlockerBelowItOnceOpen) {
  ScriptedDialog* a = Push("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->SortingOrder(), 100);
  EXPECT_EQ(BlockerOrder(), 101);
  EXPECT_TRUE(a->IsOpening);
  EXPECT_FALSE(MaskActive());
  // The checks fall at 0.38 s and 0.43 s and so bracket the end of the 0.4 s clip, when the
  // blocker drops from 101 to 99.
  StepSeconds(0.38);
  EXPECT_EQ(BlockerOrder(), 101);
  StepSeconds(0.05);
  EXPECT_FALSE(a->IsOpening);
  EXPECT_EQ(BlockerOrder(), 99);
  EXPECT_FALSE(MaskActive());
  EXPECT_EQ(journal, (std::vector<std::string>{"will-push:A", "A:appear-finished", "push-finish:A"}));
}

// A pop-up the game raises by itself, over a screen the player may be tapping.
class UnbiddenDialog : public ScriptedDialog {
 public:
  bool OpensByItself() const override { return true; }
};

// It takes no tap and no back key until its whole open clip and a grace after it have passed (a
// dialog the player opened takes them after at most half a second); one without a clip, the grace.
TEST_F(UIManagerTest, APopUpThatOpensByItselfTakesNothingUntilItsClipAndAGraceHavePassed) {
  // The second value repeats the open clip registered for that name and has to change with it,
  // because the hold is worked out from it.
  for (auto [name, clip] : {std::pair{"C", 0.4f}, {"Instant", 0.0f}}) {
    SCOPED_TRACE(name);
    auto* d = Manager()->PushDialog<UnbiddenDialog>(name);
    ASSERT_NE(d, nullptr);
    const double hold = GameDialogBase::UnbiddenTapHold(clip);
    EXPECT_GT(hold, clip);
    // The wait is asked of GameDialogBase rather than written out here. The two steps stop about
    // 0.05 s before and after its end, so the back key is tried on both sides of it.
    StepSeconds(hold - 0.05);
    EXPECT_TRUE(d->IsOpening);
    EXPECT_EQ(BlockerOrder(), 101);
    driver.PressBack();
    EXPECT_EQ(d->backKeys, 0);
    StepSeconds(0.1);
    EXPECT_FALSE(d->IsOpening);
    EXPECT_EQ(BlockerOrder(), 99);
    driver.PressBack();
    EXPECT_EQ(d->backKeys, 1);
    // Both rounds expect a lone dialog with the blocker at 101, so the stack has to be emptied
    // before the next one.
    Manager()->ClearAllDialogs(false);
    Step(2);
  }
}

TEST_F(UIManagerTest, ThreePushesOrderDialogsMaskAndBlocker) {
  ScriptedDialog* a = Push("A");
  StepSeconds(0.5);
  ScriptedDialog* b = Push("B");
  EXPECT_TRUE(MaskActive());
  // The mask sits between the top two dialogs: 200 - 50 = 150 under B, and later 300 - 50 = 250
  // under C. It starts at alpha 0 and fades in.
  EXPECT_EQ(MaskOrder(), 150);
  EXPECT_FLOAT_EQ(MaskAlpha(), 0.0f);
  StepSeconds(0.5);
  EXPECT_NEAR(MaskAlpha(), 0.7f, 1e-4);
  ScriptedDialog* c = Push("C");
  EXPECT_EQ(BlockerOrder(), 301);
  StepSeconds(0.5);
  EXPECT_EQ(a->SortingOrder(), 100);
  EXPECT_EQ(b->SortingOrder(), 200);
  EXPECT_EQ(c->SortingOrder(), 300);
  EXPECT_EQ(MaskOrder(), 250);
  EXPECT_NEAR(MaskAlpha(), 0.7f, 1e-4);
  EXPECT_EQ(BlockerOrder(), 299);
  // GetTop counts down from the top, so 0 is C and 2 is A. With three dialogs, 3 and -1 are out of
  // range and give null.
  EXPECT_EQ(Manager()->GetTop(0), c);
  EXPECT_EQ(Manager()->GetTop(2), a);
  EXPECT_EQ(Manager()->GetTop(3), nullptr);
  EXPECT_EQ(Manager()->GetTop(-1), nullptr);
  EXPECT_EQ(journal[0], "will-push:A");
  EXPECT_NE(std::find(journal.begin(), journal.end(), "A:lose-top"), journal.end());
}

TEST_F(UIManagerTest, MaskFadesToTheOpacityTheDialogAsksFor) {
  Push("A");
  StepSeconds(0.5);
  // The factory sets the opacity while the component is being made, so the value is already there
  // when the push reads it. The check straight after the push depends on that.
  Manager()->PushDialog("Instant", [](engine::GameObject* o) -> GameDialogBase* {
    auto* d = o->AddComponent<ScriptedDialog>();
    d->maskOpacity = 0.45f;
    return d;
  });
  EXPECT_FLOAT_EQ(Manager()->blackMaskOpacity(), 0.45f);
  StepSeconds(0.3);
  EXPECT_NEAR(MaskAlpha(), 0.45f, 1e-4);
  // A pop goes back to the default opacity.
  Manager()->PopDialog(Manager()->GetTop(0));
  EXPECT_FLOAT_EQ(Manager()->blackMaskOpacity(), UIManager::ORIGIN_MASK_OPACITY);
}

TEST_F(UIManagerTest, IgnoringDialogOnTopLeavesMaskBelowTheSecond) {
  Push("A");
  Push("B");
  RegisterDialog("Toast", 0.0f, 0.0f);
  Manager()->PushDialog("Toast", [](engine::GameObject* o) -> GameDialogBase* {
    auto* d = o->AddComponent<ScriptedDialog>();
    // This takes the toast out of the placing of the mask. The toast sorts at 300, yet the mask
    // stays at 150 under B instead of moving to 250.
    d->ignoreMask = true;
    return d;
  });
  EXPECT_EQ(Manager()->GetTop(0)->SortingOrder(), 300);
  EXPECT_EQ(MaskOrder(), 150);
}

TEST_F(UIManagerTest, PopFadesMaskOverCloseClipAndSendsEventsInOrder) {
  Push("A");
  ScriptedDialog* b = Push("B");
  StepSeconds(0.5);
  journal.clear();
  // The Ref answers null once the dialog is destroyed, so it can still be asked after the close,
  // when the raw pointer must not be used.
  engine::Ref<ScriptedDialog> ref(b);
  Manager()->PopDialog(b, [this] { journal.push_back("completion"); });
  // Both entries are there before PopDialog returns, and A hears that it is the top before the
  // will-pop event goes out.
  EXPECT_EQ(journal, (std::vector<std::string>{"A:become-top", "will-pop:B"}));
  EXPECT_EQ(BlockerOrder(), 201);
  EXPECT_TRUE(b->IsClosing);
  // This is halfway through the 0.3 s close clip, so the mask must be visibly on its way from 0.7
  // to 0. The second step passes the end of the clip.
  StepSeconds(0.15);
  EXPECT_GT(MaskAlpha(), 0.1f);
  EXPECT_LT(MaskAlpha(), 0.69f);
  EXPECT_EQ(BlockerOrder(), 201);
  StepSeconds(0.17);
  EXPECT_EQ(BlockerOrder(), 99);
  EXPECT_FALSE(MaskActive());
  // The completion runs after the pop-finish event but before B is destroyed. Code that relies on
  // B still existing in its completion depends on this order.
  EXPECT_EQ(journal, (std::vector<std::string>{"A:become-top", "will-pop:B", "B:disappear-finished", "pop-finish:B",
                                               "completion", "B:destroyed"}));
  EXPECT_FALSE(ref.Get());
  EXPECT_EQ(Manager()->DialogCount(), 1);
}

// A dialog below the top that goes leaves the stack's positions, not the orders before the reset,
// to place the mask: a lone dialog left is not dimmed, one left above the bottom keeps it under it.
TEST_F(UIManagerTest, PopBelowTheTopPutsTheMaskByThePositionsLeft) {
  const struct {
    std::vector<std::string> pushed;
    std::size_t popped;
    bool masked;
  } cases[] = {{{"A", "B"}, 0, false}, {{"A", "B", "C"}, 1, true}};
  // With A gone from two, B moves from 200 to 100 and has nothing below it to dim. With B gone
  // from three, C moves from 300 to 200 and the mask to 150.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pushed.size()) + " pushed, pop " + c.pushed[c.popped]);
    std::vector<ScriptedDialog*> dialogs;
    for (const std::string& name : c.pushed) dialogs.push_back(Push(name));
    StepSeconds(0.5);
    Manager()->PopDialog(dialogs[c.popped]);
    StepSeconds(0.5);
    ScriptedDialog* top = dialogs.back();
    ASSERT_EQ(Manager()->GetTop(0), top);
    EXPECT_EQ(top->SortingOrder(), static_cast<int>(c.pushed.size() - 1) * 100);
    EXPECT_EQ(MaskActive(), c.masked);
    if (c.masked) {
      EXPECT_EQ(MaskOrder(), top->SortingOrder() - 50);
      EXPECT_NEAR(MaskAlpha(), 0.7f, 1e-4);
    }
    Manager()->ClearAllDialogs(false);
    Step();
  }
}

TEST_F(UIManagerTest, PopDuringTheOpenKeepsTheBlockerAboveTheClosingDialog) {
  // The close clip is longer than usual on purpose. Popped 0.1 s into its open, the dialog closes
  // until 0.6 s after the pop, while the open would have ended 0.3 s after it. With a 0.3 s close
  // both ends would fall together and the test could not tell them apart.
  RegisterDialog("Slow", 0.4f, 0.6f);
  Push("A");
  StepSeconds(0.5);
  ScriptedDialog* popup = Push("Slow");
  StepSeconds(0.1);
  journal.clear();
  Manager()->PopDialog(popup);  // a tap beside it during its open
  EXPECT_FALSE(popup->IsOpening);
  EXPECT_EQ(BlockerOrder(), 201);
  // Where its open would have ended: it finishes no open it is closing from.
  StepSeconds(0.4);
  EXPECT_EQ(BlockerOrder(), 201);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "push-finish:Slow"), 0);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "Slow:appear-finished"), 0);
  StepSeconds(0.25);
  EXPECT_EQ(BlockerOrder(), 99);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "pop-finish:Slow"), 1);
}

TEST_F(UIManagerTest, PopWhoseHookSwitchesScreensKeepsTheNewScreen) {
  Push("A");
  ScriptedDialog* b = Push("B");
  StepSeconds(0.5);
  ScriptedDialog* c = nullptr;
  // The hook runs inside PopDialog, and its push clears the stack while that pop is still under
  // way. When the pop goes on, it must neither remove C nor leave it with a wrong order or a
  // raised blocker.
  b->onPop = [&] { c = Manager()->PushDialog<ScriptedDialog>("C", ShiftDir::None, true); };
  Manager()->PopDialog(b);
  ASSERT_NE(c, nullptr);
  ASSERT_EQ(Manager()->DialogCount(), 1);
  EXPECT_EQ(Manager()->GetTop(0), c);
  StepSeconds(0.5);
  EXPECT_EQ(c->SortingOrder(), 100);
  EXPECT_EQ(BlockerOrder(), 99);
}

TEST_F(UIManagerTest, SecondPopOfAClosingDialogOnlyRunsTheCompletion) {
  Push("A");
  ScriptedDialog* b = Push("B");
  StepSeconds(0.5);
  Manager()->PopDialog(b);
  int completions = 0;
  // B is already closing, so the completion runs at once and no second will-pop event is sent. A
  // null dialog is treated the same way, so a caller that waits for its completion gets it in both
  // cases.
  Manager()->PopDialog(b, [&] { ++completions; });
  Manager()->PopDialog(nullptr, [&] { ++completions; });
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "will-pop:B"), 1);
}

TEST_F(UIManagerTest, DialogWithoutOpenClipFinishesItsPushBeforePushReturns) {
  auto* d = Manager()->PushDialog<ScriptedDialog>("Instant");
  ASSERT_NE(d, nullptr);
  // There is no appear-finished entry, because that hook belongs to the end of an open clip. Code
  // that must run for each opened dialog cannot rely on the hook alone.
  EXPECT_EQ(journal, (std::vector<std::string>{"will-push:Instant", "push-finish:Instant"}));
  EXPECT_FALSE(d->IsOpening);
  EXPECT_EQ(BlockerOrder(), 99);
}

TEST_F(UIManagerTest, MissingTemplateChangesNothingAndRecordsNoPage) {
  qmtest::LogRecorder log;
  Push("A");
  StepSeconds(0.5);
  // The load has to fail before anything is announced or recorded. The blocker in particular must
  // stay at 99, since raising it for a dialog that never comes would leave A untouchable.
  EXPECT_EQ(Push("Nowhere"), nullptr);
  EXPECT_TRUE(log.Contains("Load Nowhere failed"));
  EXPECT_EQ(Manager()->DialogCount(), 1);
  EXPECT_EQ(BlockerOrder(), 99);
  EXPECT_EQ(PageTracker::PageStack(), std::vector<std::string>{"A"});
  EXPECT_EQ(PageTracker::TotalPageOpenTimes().count("Nowhere"), 0u);
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "will-push:Nowhere"), 0);
}

TEST_F(UIManagerTest, SwitchWithClearSlidesOldOutAndNewIn) {
  ScriptedDialog* a = Push("A");
  StepSeconds(0.5);
  engine::Ref<ScriptedDialog> old(a);
  // The last argument clears the old stack as part of the push, so B takes the bottom position and
  // order 100 while A is still sliding out.
  auto* b = Manager()->PushDialog<ScriptedDialog>("B", ShiftDir::LeftToRight, true);
  ASSERT_NE(b, nullptr);
  const float w = Manager()->GetScreenSize().x;
  EXPECT_FLOAT_EQ(w, 1080.0f);
  // LeftToRight starts the new dialog one screen width to the left, at -1080, and moves it to 0.
  // The old one leaves to the right, so its x turns positive.
  EXPECT_FLOAT_EQ(b->transform()->localPosition().x, -w);
  EXPECT_EQ(Manager()->DialogCount(), 1);
  EXPECT_EQ(b->SortingOrder(), 100);
  // The checks fall at 0.125 s, 0.255 s and 0.355 s: the slide is under way, then it has ended,
  // and last A's 0.3 s close clip is over and the dialog is gone.
  StepSeconds(0.125);
  EXPECT_GT(old->transform()->localPosition().x, 0.0f);
  EXPECT_LT(b->transform()->localPosition().x, 0.0f);
  EXPECT_GT(b->transform()->localPosition().x, -w);
  StepSeconds(0.13);
  EXPECT_FLOAT_EQ(b->transform()->localPosition().x, 0.0f);
  StepSeconds(0.1);
  EXPECT_FALSE(old.Get());  // closed with its clip
  // A clear sends no pop events and records a clear of the pages.
  EXPECT_EQ(std::count(journal.begin(), journal.end(), "will-pop:A"), 0);
  EXPECT_EQ(PageTracker::PageStack(), std::vector<std::string>{"B"});
}

TEST_F(UIManagerTest, BackKeyReachesOnlyAnOpenTouchableTop) {
  ScriptedDialog* a = Push("A");
  driver.PressBack();
  EXPECT_EQ(a->backKeys, 0);  // still opening
  StepSeconds(0.5);
  driver.PressBack();
  EXPECT_EQ(a->backKeys, 1);
  // Disabled touch holds back the back key as well, not just taps, so the count stays at 1.
  a->SetTouchEnabled(false);
  EXPECT_FALSE(a->IsTouchEnabled());
  driver.PressBack();
  EXPECT_EQ(a->backKeys, 1);
  a->SetTouchEnabled(true);
  // A still exists while its close clip plays, but the next press must no longer reach it.
  Manager()->PopDialog(a);
  driver.PressBack();
  EXPECT_EQ(a->backKeys, 1);
}

TEST_F(UIManagerTest, TouchBlockerClickClosesOnlyDialogsThatAskForIt) {
  ScriptedDialog* a = Push("A");
  StepSeconds(0.5);
  Manager()->OnClickMask();
  EXPECT_EQ(a->backKeys, 0);
  // A tap on the mask arrives as a back key, so backKeys counts both. Without this flag the tap is
  // dropped.
  a->closeByMask = true;
  Manager()->OnClickMask();
  EXPECT_EQ(a->backKeys, 1);
}

TEST_F(UIManagerTest, HiddenDialogsAnswerNoKeyOrTapAndTheirMaskGoesWithThem) {
  Push("A");
  ScriptedDialog* b = Push("B");
  b->closeByMask = true;
  StepSeconds(0.5);
  ASSERT_TRUE(MaskActive());
  // Hiding leaves the stack as it is. After Show, B answers the next back key without having been
  // pushed again.
  Manager()->Hide();
  EXPECT_TRUE(Manager()->IsHidden());
  EXPECT_FALSE(Manager()->blackMaskImage()->enabled());
  driver.PressBack();
  Manager()->OnClickMask();
  EXPECT_EQ(b->backKeys, 0);
  Manager()->Show();
  EXPECT_TRUE(Manager()->blackMaskImage()->enabled());
  driver.PressBack();
  EXPECT_EQ(b->backKeys, 1);
}

TEST_F(UIManagerTest, APartialClearEndsTheClearedPagesSoTheStayingTopGetsTheTime) {
  Push("A");
  Push("B");
  Push("C");
  StepSeconds(0.5);
  // Level 1 keeps only the lowest dialog, A. If the page of C were left open, the next 2 s would
  // be counted for C instead of A.
  Manager()->ClearDialogsTillLevel(1, false);
  EXPECT_EQ(PageTracker::PageStack(), std::vector<std::string>{"A"});
  auto before = PageTracker::TotalPageStayDurations();
  StepSeconds(2.0);
  auto after = PageTracker::TotalPageStayDurations();
  EXPECT_NEAR(after["A"] - before["A"], 2.0f, 0.05f);
  EXPECT_FLOAT_EQ(after["C"], before["C"]);
}

TEST_F(UIManagerTest, ClearWithOneDialogClosingLetsItFinishAndDestroysTheRest) {
  ScriptedDialog* a = Push("A");
  ScriptedDialog* b = Push("B");
  ScriptedDialog* c = Push("C");
  StepSeconds(0.5);
  engine::Ref<ScriptedDialog> ra(a), rb(b), rc(c);
  Manager()->PopDialog(c);
  journal.clear();
  // C is already closing, so the clear destroys only B and A, from the top down, and leaves C to
  // its own clip. The count is 0 at once, although C is still on the screen.
  Manager()->ClearAllDialogs(false);
  EXPECT_EQ(Manager()->DialogCount(), 0);
  Step();
  EXPECT_FALSE(ra.Get());
  EXPECT_FALSE(rb.Get());
  ASSERT_TRUE(rc.Get());
  StepSeconds(0.3);
  EXPECT_FALSE(rc.Get());
  // Only the closing dialog's own pop reports.
  EXPECT_EQ(journal, (std::vector<std::string>{"B:destroyed", "A:destroyed", "C:disappear-finished", "pop-finish:C",
                                               "C:destroyed"}));
  EXPECT_TRUE(PageTracker::PageStack().empty());
}

TEST_F(UIManagerTest, ClearLowersTheMaskWhenNothingAboveTheBottomWantsIt) {
  Push("A");
  Push("B");
  Push("C");
  StepSeconds(0.5);
  ASSERT_TRUE(MaskActive());
  Manager()->ClearDialogsTillLevel(1, false);
  EXPECT_EQ(Manager()->DialogCount(), 1);
  // No step comes between the clear and this check, so the mask has to go at once rather than
  // fade.
  EXPECT_FALSE(MaskActive());
  EXPECT_FALSE(Manager()->blackMaskVisible());
  // The remaining dialog takes touches again.
  EXPECT_EQ(BlockerOrder(), 99);
  // A later pop-up raises it again with its fade.
  Push("B");
  EXPECT_TRUE(MaskActive());
  EXPECT_EQ(MaskOrder(), 150);
}

TEST_F(UIManagerTest, DialogsClearedWithTheirClipTakeNoTouches) {
  ScriptedDialog* a = Push("A");
  ScriptedDialog* b = Push("B");
  ScriptedDialog* c = Push("C");
  StepSeconds(0.5);
  engine::Ref<ScriptedDialog> rb(b), rc(c);
  // Passing true lets the close clips play, so B and C outlive their place in the stack by 0.3 s.
  // The blocker is already at 99 for A's sake and cannot cover them, so their own touch has to be
  // off.
  Manager()->ClearDialogsTillLevel(1, true);
  // Both still show their close clip above A, and the blocker sits below them.
  ASSERT_TRUE(rb.Get() && rc.Get());
  EXPECT_EQ(BlockerOrder(), 99);
  EXPECT_FALSE(b->IsTouchEnabled());
  EXPECT_FALSE(c->IsTouchEnabled());
  EXPECT_TRUE(a->IsTouchEnabled());
  c->SetTouchEnabled(true);  // nothing turns it back on
  EXPECT_FALSE(c->IsTouchEnabled());
  StepSeconds(0.4);
  EXPECT_FALSE(rb.Get());
  EXPECT_FALSE(rc.Get());
}

TEST_F(UIManagerTest, ClearKeepsTheMaskForAMaskedDialogAboveTheBottom) {
  Push("A");
  Push("B");
  Push("C");
  StepSeconds(0.5);
  // Level 2 keeps A and B. B still has a dialog below it to dim, so the mask moves from 250 to 150
  // instead of going away.
  Manager()->ClearDialogsTillLevel(2, true);
  EXPECT_TRUE(MaskActive());
  EXPECT_EQ(MaskOrder(), 150);
}

TEST_F(UIManagerTest, PopCompletionKeepsBlockerUpWhileANewerDialogOpens) {
  Push("A");
  ScriptedDialog* b = Push("B");
  StepSeconds(0.5);
  Manager()->PopDialog(b);  // closes in 0.3 s
  StepSeconds(0.1);
  ScriptedDialog* c = Push("C");  // opens in 0.4 s
  // C takes the position B has left and sorts at 200, so 201 covers both. B's close ends 0.3 s
  // after the pop and C's open 0.5 s after it. The first to end must not lower the blocker for the
  // other.
  EXPECT_EQ(BlockerOrder(), 201);
  StepSeconds(0.25);  // B's close has ended, C still opens
  EXPECT_TRUE(c->IsOpening);
  EXPECT_EQ(BlockerOrder(), 201);
  StepSeconds(0.2);
  EXPECT_FALSE(c->IsOpening);
  EXPECT_EQ(BlockerOrder(), 199);
}

TEST_F(UIManagerTest, SafeAreaShrinksTheDialogArea) {
  engine::Screen::SetSize(1080, 1920);
  engine::Screen::SetSafeArea(engine::Rect(0, 40, 1080, 1800));
  qmtest::LogRecorder log;
  UIManager* m = Manager();
  Step();
  EXPECT_TRUE(log.Contains("Screen: 1080, 1920"));
  EXPECT_TRUE(log.Contains("SafeArea: 0, 1080, 40, 1840"));
  // The safe area runs from y 40 to 1840 on a screen 1920 high. That leaves 40 at the bottom and
  // 80 at the top, 120 together, and the same margins come back as the offsets 40 and -80.
  EXPECT_FLOAT_EQ(m->cutoff(), 120.0f);
  EXPECT_FLOAT_EQ(m->GetScreenSize().y - m->GetCanvasSize().y, 120.0f);
  engine::Rect area = m->safeAreaRect()->rect();
  EXPECT_FLOAT_EQ(area.height, m->GetScreenSize().y - 120.0f);
  EXPECT_FLOAT_EQ(m->safeAreaRect()->offsetMax().y, -80.0f);
  EXPECT_FLOAT_EQ(m->safeAreaRect()->offsetMin().y, 40.0f);
  // The safe area is set through a static call and outlives this test, so without the reset later
  // layouts could start with these margins.
  engine::Screen::ResetSafeArea();
}

TEST_F(UIManagerTest, PushDialogAsyncLoadsInTheBackgroundWithoutMarkingOpening) {
  ScriptedDialog* got = nullptr;
  Manager()->PushDialogAsync<ScriptedDialog>("A", [&](ScriptedDialog* d) { got = d; });
  EXPECT_EQ(Manager()->DialogCount(), 0);
  // The dialog arrives some frames after the call, so a caller has to do its set-up in the
  // callback.
  Step(8);
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(Manager()->DialogCount(), 1);
  // PushDialog marks a dialog with a clip as opening and records a page, and this path does
  // neither. Code that waits on IsOpening or reads page times has to allow for that.
  EXPECT_FALSE(got->IsOpening);
  EXPECT_EQ(got->DialogName(), "A");
  StepSeconds(0.5);
  EXPECT_EQ(BlockerOrder(), 99);
  EXPECT_TRUE(PageTracker::PageStack().empty());
}

class OrderedLayer : public FloatLayerBase {};

TEST_F(UIManagerTest, FloatLayerGetsItsFixedOrder) {
  engine::Resources::RegisterTemplate("Dialogs/Test_Layer", [](engine::Transform* parent) {
    auto* go = engine::GameObject::CreateWith<engine::RectTransform>("Test_Layer", parent);
    go->AddComponent<OrderedLayer>();
    return go;
  });
  qmtest::LogRecorder log;
  // The layer keeps the order its caller passes, here 10001, and takes no position in the dialog
  // stack.
  engine::GameObject* layer = Manager()->LoadFloatLayer("Dialogs/Test_Layer", UIManager::FLOAT_ORDER_PROMPT_TOP);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->GetComponent<OrderedLayer>()->SortingOrder(), 10001);
  EXPECT_EQ(layer->transform()->parent(), Manager()->overlayTrans());
  EXPECT_EQ(Manager()->LoadFloatLayer("Dialogs/Missing_Layer", 5), nullptr);
  EXPECT_TRUE(log.Contains("Load Dialogs/Missing_Layer failed"));
  // Templates are registered by path through a static call, so this one is removed to keep it out
  // of other tests.
  engine::Resources::UnregisterTemplate("Dialogs/Test_Layer");
}

}  // namespace
