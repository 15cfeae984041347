/*
 * Drives a scripted dialog through opening, closing, touch, sliding, sound and destruction,
 * checking its state at chosen moments of engine time. MakeDialog builds the object under the
 * stack's content parent, and the tests then advance frames with Step or StepSeconds before they
 * read results that arrive late. Callbacks record times or counts, and the journal records what
 * the dialogs report. One test uses a plain scene fixture because it needs a scene with no UI
 * manager.
 */
#include "core/game_dialog_base.h"

#include <gtest/gtest.h>

#include "core/game_view_dialog_base.h"
#include "dialog_fixture.h"
#include "engine/engine.h"
#include "engine/ui/graphic_raycaster.h"
#include "support/log_recorder.h"

namespace {

using engine::GameObject;
using qmtest::ScriptedDialog;

class GameDialogBaseTest : public qmtest::DialogStackTest {
 protected:
  // The player is static and outlives a test. The sound test installs a lambda that refers to its
  // own local vector, so leaving it in place would let a later dialog write to a dead object.
  ~GameDialogBaseTest() override { GameDialogBase::SetSoundPlayer(nullptr); }

  // A dialog object under the stack's content parent with clips of the given names and lengths.
  ScriptedDialog* MakeDialog(const std::vector<std::pair<std::string, float>>& clips) {
    auto* go = GameObject::CreateWith<engine::RectTransform>("Dialog", Manager()->contentTrans());
    if (!clips.empty()) {
      auto* player = go->AddComponent<engine::Animation>();
      for (const auto& [name, length] : clips) player->AddClip(std::make_shared<engine::AnimationClip>(name, length));
    }
    // The dialog goes on after the clip player, because it looks for one while being added:
    // without one, the warning is already logged when MakeDialog returns.
    auto* d = go->AddComponent<ScriptedDialog>();
    d->journal = &journal;
    return d;
  }
};

TEST_F(GameDialogBaseTest, ClipChoiceByName) {
  struct Case {
    std::vector<std::pair<std::string, float>> clips;
    std::string open, close;
  };
  // "disappear" ends in "appear", so a bare suffix match would take it for an open clip; the third
  // case lists it first to catch that. "openly" shows that containing "open" is not enough.
  const std::vector<Case> cases = {
      {{{"win_open", 0.4f}, {"win_close", 0.3f}}, "win_open", "win_close"},
      {{{"appear", 0.4f}, {"disappear", 0.3f}}, "appear", "disappear"},
      {{{"disappear", 0.3f}, {"appear", 0.4f}}, "appear", "disappear"},
      {{{"a_open", 0.1f}, {"b_open", 0.4f}, {"idle", 1.0f}}, "b_open", ""},
      {{{"openly", 0.4f}}, "", ""},
  };
  for (const Case& c : cases) {
    ScriptedDialog* d = MakeDialog(c.clips);
    EXPECT_EQ(d->OpenAnimationName(), c.open);
    EXPECT_EQ(d->CloseAnimationName(), c.close);
    // The length must belong to the chosen clip: 0.4 from b_open, not 0.1 from a_open.
    if (c.open == "b_open") EXPECT_FLOAT_EQ(d->view()->openAnimLength, 0.4f);
  }
}

TEST_F(GameDialogBaseTest, NoClipPlayerWarnsAndOpensAndClosesAtOnce) {
  qmtest::LogRecorder log;
  ScriptedDialog* d = MakeDialog({});
  EXPECT_TRUE(log.Contains("[DialogView]Dialog 不存在Animation组件"));
  int done = 0;
  // With no clip the callback runs inside the call, before any frame is stepped.
  EXPECT_EQ(d->ShowWithAnimation([&] { ++done; }), 0.0f);
  EXPECT_EQ(done, 1);
  // The reference turns empty once the dialog is destroyed, so it can be tested after the raw
  // pointer has gone stale.
  engine::Ref<ScriptedDialog> ref(d);
  EXPECT_EQ(d->HideWithAnimation([&] { ++done; }), 0.0f);
  EXPECT_EQ(done, 2);
  Step(2);
  EXPECT_FALSE(ref.Get());
}

TEST_F(GameDialogBaseTest, OpenAndCloseFollowTheirClips) {
  ScriptedDialog* d = MakeDialog({{"x_open", 0.4f}, {"x_close", 0.3f}});
  double opened = -1, closed = -1;
  EXPECT_FLOAT_EQ(d->ShowWithAnimation([&] { opened = engine::Time::time(); }), 0.4f);
  EXPECT_TRUE(d->GetComponent<engine::Animation>()->IsPlaying("x_open"));
  StepSeconds(0.6);
  EXPECT_NEAR(opened, 0.4, 0.02);
  engine::Ref<ScriptedDialog> ref(d);
  const double start = engine::Time::time();
  EXPECT_FLOAT_EQ(d->HideWithAnimation([&] { closed = engine::Time::time(); }), 0.3f);
  // At 0.28 s the 0.3 s clip is still running and the dialog must exist; 0.04 s later, at 0.32 s,
  // it must be gone.
  StepSeconds(0.28);
  EXPECT_TRUE(ref.Get());
  StepSeconds(0.04);
  EXPECT_NEAR(closed - start, 0.3, 0.02);
  EXPECT_FALSE(ref.Get());
}

TEST_F(GameDialogBaseTest, LongOpenClipTakesInputAfterHalfASecond) {
  ScriptedDialog* d = MakeDialog({{"x_open", 0.8f}});
  double opened = -1;
  EXPECT_FLOAT_EQ(d->ShowWithAnimation([&] { opened = engine::Time::time(); }), 0.8f);
  StepSeconds(0.6);
  // The callback waits for the clip length or 0.5 s, whichever is shorter: 0.4 s in the test
  // above, 0.5 s here. The return value stays the full 0.8 s and the clip plays on.
  EXPECT_NEAR(opened, 0.5, 0.02);
  EXPECT_TRUE(d->GetComponent<engine::Animation>()->IsPlaying("x_open"));
}

TEST_F(GameDialogBaseTest, ClosingDialogRefusesTouchButCanLoseIt) {
  ScriptedDialog* d = MakeDialog({});
  auto* nested = GameObject::CreateWith<engine::RectTransform>("Nested", d->transform());
  auto* other = nested->AddComponent<engine::GraphicRaycaster>();
  d->view()->otherRaycasters.emplace_back(other);
  d->SetTouchEnabled(false);
  EXPECT_FALSE(d->IsTouchEnabled());
  EXPECT_FALSE(other->enabled());
  // Touch is already off here, so a refused enable shows as both raycasters staying off. The same
  // call works again once the flag is cleared.
  d->IsClosing = true;
  d->SetTouchEnabled(true);
  EXPECT_FALSE(d->IsTouchEnabled());
  EXPECT_FALSE(other->enabled());
  d->IsClosing = false;
  d->SetTouchEnabled(true);
  EXPECT_TRUE(d->IsTouchEnabled());
  EXPECT_TRUE(other->enabled());
}

TEST_F(GameDialogBaseTest, SlideInRestartsFromItsOffset) {
  ScriptedDialog* d = MakeDialog({});
  d->ShiftIn(ShiftDir::RightToLeft);
  EXPECT_FLOAT_EQ(d->transform()->localPosition().x, 1080.0f);
  StepSeconds(0.1);
  EXPECT_LT(d->transform()->localPosition().x, 1080.0f);
  // Called in mid-slide, it must jump back to the full offset and not carry on from where the
  // dialog is.
  d->ShiftIn(ShiftDir::RightToLeft);
  EXPECT_FLOAT_EQ(d->transform()->localPosition().x, 1080.0f);
  StepSeconds(0.26);
  EXPECT_FLOAT_EQ(d->transform()->localPosition().x, 0.0f);
  d->ShiftOut(ShiftDir::BottomToTop);
  StepSeconds(0.26);
  EXPECT_FLOAT_EQ(d->transform()->localPosition().y, 1920.0f);
  // NoShift places the dialog at zero at once, with no step, even after a slide has left it at y
  // 1920.
  d->ShiftIn(ShiftDir::NoShift);
  EXPECT_FLOAT_EQ(d->transform()->localPosition().y, 0.0f);
}

using GameDialogBaseAlone = qmtest::CoreSceneTest;

TEST_F(GameDialogBaseAlone, ASlideWithoutAUIManagerStaysInPlaceAndMakesNone) {
  auto* go = GameObject::CreateWith<engine::RectTransform>("Lonely");
  auto* d = go->AddComponent<qmtest::ScriptedDialog>();
  // The precondition matters: an existing manager would supply a screen width, and the slide would
  // start off screen.
  ASSERT_EQ(UIManager::InstanceIfExists(), nullptr);
  d->ShiftIn(ShiftDir::RightToLeft);
  EXPECT_FLOAT_EQ(d->transform()->localPosition().x, 0.0f);
  EXPECT_EQ(UIManager::InstanceIfExists(), nullptr) << "asking for the screen size made a UI manager";
}

TEST_F(GameDialogBaseTest, SoundsGoThroughTheInstalledPlayerAtFullVolume) {
  std::vector<std::pair<std::string, float>> played;
  GameDialogBase::SetSoundPlayer([&](const std::string& s, float v) {
    played.emplace_back(s, v);
    return true;
  });
  ScriptedDialog* d = MakeDialog({});
  d->OnPush();
  d->PlaySound("click", 0.2f);
  // With an empty close sound OnPop plays nothing, so the list ends at "click", whose requested
  // 0.2 arrives as 1.0.
  d->view()->closeSound.clear();
  d->OnPop();
  EXPECT_EQ(played, (std::vector<std::pair<std::string, float>>{{"open", 1.0f}, {"click", 1.0f}}));
}

TEST_F(GameDialogBaseTest, DestroyCallsOnDialogDestroyExceptWhenQuitting) {
  ScriptedDialog* d = MakeDialog({});
  d->SetDialogName("first");
  engine::DestroyImmediate(d->gameObject());
  EXPECT_EQ(journal, std::vector<std::string>{"first:destroyed"});
  ScriptedDialog* quitting = MakeDialog({});
  quitting->SetDialogName("second");
  // Quit comes before the destruction, so the second dialog leaves no journal entry. This has to
  // be the last part, as the engine is quitting from here on.
  engine::Engine::Get().Quit();
  engine::DestroyImmediate(quitting->gameObject());
  EXPECT_EQ(journal, std::vector<std::string>{"first:destroyed"});
}

class OtherView : public ViewBase {};

TEST_F(GameDialogBaseTest, ViewOfAnotherClassLeavesNoTypedView) {
  auto* go = GameObject::CreateWith<engine::RectTransform>("Dialog", Manager()->contentTrans());
  auto* d = go->AddComponent<GameViewDialogBase<OtherView>>();
  // The dialog's view is not an OtherView, so the typed accessor gives null while the base view,
  // canvas and touch still work.
  EXPECT_EQ(d->View(), nullptr);
  EXPECT_NE(d->view(), nullptr);
  EXPECT_NE(d->Canvas(), nullptr);
  EXPECT_TRUE(d->IsTouchEnabled());
}

}  // namespace
