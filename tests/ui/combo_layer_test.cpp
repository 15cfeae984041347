/*
 * Drives the combo layer through its static calls and checks the widget, clip, drawer and flying
 * elements behind them. Each test starts with a freshly loaded, hidden layer, and time advances
 * only through Step and StepSeconds, so an expectation placed right after a call checks its
 * immediate effect. The flight tests also read the reusable object pool, whose templates the
 * fixture registers before loading.
 */
#include "ui/combo_layer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ui_manager.h"
#include "engine/animation/animation.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "runtime/effect_templates.h"
#include "runtime/effects_manager.h"
#include "runtime/reusable_game_object_manager.h"
#include "support/core_scene_test.h"
#include "support/ui_driver.h"
#include "ui/combo_layer_template.h"

namespace {

class ComboLayerTest : public qmtest::CoreSceneTest {
 protected:
  ComboLayerTest() {
    ComboLayerTemplate::Register();
    EffectTemplates::Register();
    UIManager::Instance();
    ComboLayer::Load();
    layer = ComboLayer::Instance();
    Step();
  }
  // One test unregisters the fly effect's template, so registering again here keeps that removal
  // from reaching tests that run later in the same process.
  ~ComboLayerTest() override { EffectTemplates::Register(); }

  engine::AnimationState* WidgetClip(const char* name) const {
    return layer->comboGo->GetComponent<engine::Animation>()->GetState(name);
  }

  ComboLayer* layer = nullptr;
  qmtest::UIDriver driver{[this] { Step(); }};
};

TEST_F(ComboLayerTest, CallsBeforeLoadDoNothing) {
  // Takes away the layer the fixture loaded, to get back to the state before loading. From here on
  // only static calls are usable, since the pointer is stale.
  engine::DestroyImmediate(layer->gameObject());
  ComboLayer::Show(false, true);
  ComboLayer::SetComboNum(3);
  int calls = 0;
  ComboLayer::PlayFlyComboAnim(
      {0, 0, 0}, 1, [&](int) { ++calls; }, [&] { ++calls; }, 2);
  EXPECT_EQ(ComboLayer::GetComboIconPosition(), engine::Vector3{});
  EXPECT_EQ(calls, 0);
}

TEST_F(ComboLayerTest, ResetOrderSetsTheSortingLayerAndKeepsTheOrder) {
  const int order = layer->SortingOrder();
  ComboLayer::ResetOrder(4);
  EXPECT_EQ(layer->SortingOrder(), order);
  ASSERT_NE(layer->Canvas(), nullptr);
  EXPECT_EQ(layer->Canvas()->sortingLayerID(), 4);
}

TEST_F(ComboLayerTest, ShowPlaysItsClipOnceUnlessForcedAndAnImmediateHideEndsNextFrame) {
  EXPECT_FALSE(layer->comboGo->activeSelf());  // loaded hidden
  ComboLayer::Show(false, false);
  EXPECT_TRUE(layer->comboGo->activeSelf());
  StepSeconds(0.1);
  // The clip's time tells a restart from a continued run: about 0.1 s has played, a plain repeat
  // must not lower it, and a forced show must bring it back near 0.
  const float played = WidgetClip("combo_show")->time();
  EXPECT_GT(played, 0.05f);
  ComboLayer::Show(false, false);
  EXPECT_GE(WidgetClip("combo_show")->time(), played);  // not restarted
  ComboLayer::Show(false, true);
  EXPECT_LT(WidgetClip("combo_show")->time(), 0.01f);

  ComboLayer::SetComboNum(42);
  EXPECT_EQ(layer->comboText->text(), "42");

  ComboLayer::Hide(true, true);
  EXPECT_FALSE(layer->IsShowing());
  EXPECT_TRUE(layer->comboGo->activeSelf());
  EXPECT_NEAR(layer->comboGo->FindChild("Body")->transform()->localScale().x, 0.4f, 0.01f);  // the end pose at once
  Step();
  EXPECT_FALSE(layer->comboGo->activeSelf());

  // A show cancels a hide still waiting for its clip.
  ComboLayer::Show(true, true);
  ComboLayer::Hide(false, false);
  ComboLayer::Show(false, false);
  // Waits past the clip's full length, by which time a hide that was still pending would have
  // switched the widget off.
  StepSeconds(ComboLayerTemplate::CLIP_LENGTH + 0.1);
  EXPECT_TRUE(layer->comboGo->activeSelf());
}

TEST_F(ComboLayerTest, DrawerMovesOnlyWhileTheWidgetShowsAndTheButtonToggles) {
  ComboLayer::PullOut(false, false);
  EXPECT_FALSE(layer->IsPullOut());
  ComboLayer::Show(true, false);
  Step();
  ComboLayer::PullOut(false, false);
  EXPECT_TRUE(layer->IsPullOut());
  StepSeconds(0.4);
  driver.TapObject("UIManager/UICanvas/SafeArea/Overlay/Combo_Layer/Combo/Body/Pill");
  EXPECT_FALSE(layer->IsPullOut());
  StepSeconds(0.4);
  driver.TapObject("UIManager/UICanvas/SafeArea/Overlay/Combo_Layer/Combo/Body/Pill");
  EXPECT_TRUE(layer->IsPullOut());
}

TEST_F(ComboLayerTest, ElementsFlyInStaggeredAndCompleteOnceAfterTheLast) {
  ComboLayer::Show(true, false);
  Step();
  std::vector<int> ended;
  int completed = 0;
  ComboLayer::PlayFlyComboAnim(
      {-300, -500, 0}, 1.0f, [&](int i) { ended.push_back(i); }, [&] { ++completed; }, 3);
  // Just past one flight time only element 0 has landed; the other two started later and land
  // within the next 0.1 s.
  StepSeconds(ComboLayer::FLY_DURATION + 0.02);
  EXPECT_EQ(ended, std::vector<int>{0});
  StepSeconds(0.1);
  EXPECT_EQ(ended, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(completed, 1);
  const std::string key = ReusableGameObjectManager::Key(ReusableGameObjectType::ComboElement, 0);
  // Landed elements are not idle yet: they return to the pool only after the recycle delay, so the
  // count goes from 0 to 3.
  EXPECT_EQ(ReusableGameObjectManager::Instance()->IdleCount(key), 0);
  StepSeconds(ComboLayer::RECYCLE_DELAY + 0.1);
  EXPECT_EQ(ReusableGameObjectManager::Instance()->IdleCount(key), 3);

  // Outward flights end at the given point.
  ComboLayer::PlayCollectComboAnim(
      {100, 100, 0}, 1.0f, nullptr, [&] { ++completed; }, 1);
  // The counter carries over from the first flight, so one more completion makes it 2.
  StepSeconds(ComboLayer::FLY_DURATION * 1.05 + 0.1);
  EXPECT_EQ(completed, 2);
}

TEST_F(ComboLayerTest, NoElementFromThePoolStillCompletesAndARepeatOfZeroCallsNothing) {
  // Without this template the pool has nothing to hand out. The flight then completes inside the
  // call, before any step, and reports no element as ended.
  engine::Resources::UnregisterTemplate(std::string(EffectsManager::EFFECTS_PATH) + "ComboElementFlyEffect");
  int ended = 0, completed = 0;
  ComboLayer::PlayFlyComboAnim(
      {0, 0, 0}, 1.0f, [&](int) { ++ended; }, [&] { ++completed; }, 3);
  EXPECT_EQ(ended, 0);
  EXPECT_EQ(completed, 1);
  ComboLayer::PlayFlyComboAnim(
      {0, 0, 0}, 1.0f, [&](int) { ++ended; }, [&] { ++completed; }, 0);
  // Leaves time for a late callback; the count stays at the 1 from the first call.
  StepSeconds(1.0);
  EXPECT_EQ(completed, 1);
}

}  // namespace
