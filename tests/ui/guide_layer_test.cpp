/*
 * Checks the tutorial layer that covers the screen: which touches its mask lets through, its hand
 * and continue button, the lifting of objects above the mask, and the clean-up when a tutorial is
 * cut short. The fixture puts a full-screen button under the layer and counts its clicks, so a tap
 * that raises the count has passed the mask. The static GuideLayer calls act on one loaded
 * instance, which is why the fixture loads it before any test runs.
 */
#include "ui/guide_layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "core/game_dialog_base.h"
#include "core/ui_manager.h"
#include "engine/game_object.h"
#include "engine/resources.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "runtime/runtime_hooks.h"
#include "support/core_scene_test.h"
#include "support/ui_driver.h"
#include "ui/area_mask.h"
#include "ui/dynamic_mask.h"
#include "ui/guide_layer_template.h"
#include "ui/guider.h"

namespace {

using Type = DynamicMask::MaskType;

// A dialog that is one full-screen button, counting the taps that reach it.
class GuideLayerTest : public qmtest::CoreSceneTest {
 protected:
  GuideLayerTest() {
    GuideLayerTemplate::Register();
    engine::Resources::RegisterTemplate("Dialogs/Guide_Target", [this](engine::Transform* parent) {
      auto* go = engine::GameObject::CreateWith<engine::RectTransform>("Guide_Target", parent);
      auto* rt = go->transformAs<engine::RectTransform>();
      rt->SetAnchors({0, 0}, {1, 1});
      rt->SetSizeDelta({0, 0});
      go->AddComponent<engine::Image>()->SetColor({0.2f, 0.6f, 0.3f, 1});
      go->AddComponent<engine::Button>()->onClick().AddListener([this] { ++taps; });
      go->AddComponent<GameDialogBase>();
      return go;
    });
    // The dialog goes by its name without the "Dialogs/" prefix it was registered under. It is
    // pushed before the layer loads, so that the layer has something beneath it to cover.
    UIManager::Instance()->PushDialog<GameDialogBase>("Guide_Target");
    GuideLayer::Load();
    Step(2);
  }
  // The registered template captures this fixture, so it must not stay in the registry once the
  // fixture is gone: a later push would run it on a dead object.
  ~GuideLayerTest() override { engine::Resources::UnregisterTemplate("Dialogs/Guide_Target"); }

  // Whether a tap at the canvas point reached the button under the layer.
  bool Reaches(engine::Vector2 p) {
    // Compared with the count before the tap, so a test may call this many times in a row.
    const int before = taps;
    driver.Tap(p);
    return taps > before;
  }

  int taps = 0;
  qmtest::UIDriver driver{[this] { Step(); }};
};

TEST_F(GuideLayerTest, FacadeDoesNothingBeforeTheLayerIsLoaded) {
  // Without its instance the facade is back to where it was before Load. Each call below has to
  // return quietly, and the getter gives null.
  engine::DestroyImmediate(GuideLayer::Instance()->gameObject());
  GuideLayer::Show();
  GuideLayer::ShowMsgBox(0, 0, "hello");
  GuideLayer::FadeTo(1, 0.5f, nullptr);
  EXPECT_FALSE(GuideLayer::IsShowing());
  EXPECT_EQ(GuideLayer::GetDynamicMask(), nullptr);
}

TEST_F(GuideLayerTest, HoleLetsATouchThroughInsideAndTakesItOutsideForEachShape) {
  struct Case {
    const char* name;
    std::function<void(DynamicMask&)> set;
    engine::Vector2 inside, outside;
    bool insidePasses;
  };
  // The points lie close to the shapes' limits. For the rounded square the corner arc has its
  // centre at (150, 150) and a radius of 50: (180, 180) is about 42 from it and passes, (199.9,
  // 199.9) is about 71 away and is taken, though a plain square would let it through. The
  // rectangle ends at y = -250, so -240 is just above it.
  const Case cases[] = {
      {"normal",
       [](DynamicMask& m) {
         // This mask has no hole, so even with penetrate set the touch at the centre is taken.
         m.SetNormalMask();
         m.penetrate = true;
       },
       {0, 0},
       {300, 0},
       false},
      {"circle", [](DynamicMask& m) { m.SetCircleMask(100, 200, 160, true); }, {200, 250}, {100, 400}, true},
      {"rect", [](DynamicMask& m) { m.SetRectMask(0, -300, 400, 100, true); }, {150, -280}, {0, -240}, true},
      {"rounded",
       [](DynamicMask& m) { m.SetRoundedRectMask(0, 0, 400, 400, 50, true); },
       {180, 180},
       {199.9f, 199.9f},
       true},
  };
  GuideLayer::Show();
  DynamicMask* mask = GuideLayer::GetDynamicMask();
  ASSERT_NE(mask, nullptr);
  mask->Show();
  EXPECT_TRUE(GuideLayer::IsShowing());
  for (const Case& c : cases) {
    // One mask serves the cases in turn, so a setter has to replace the earlier shape and its
    // penetrate setting completely.
    c.set(*mask);
    EXPECT_EQ(Reaches(c.inside), c.insidePasses) << c.name;
    EXPECT_FALSE(Reaches(c.outside)) << c.name;
  }
  // Without passing through, even the hole takes the touch.
  mask->SetCircleMask(0, 0, 200, false);
  EXPECT_FALSE(Reaches({0, 0}));
  GuideLayer::Hide();
  EXPECT_TRUE(Reaches({0, 0}));
}

TEST_F(GuideLayerTest, HoleEdgesFollowTheirComparisons) {
  DynamicMask* mask = GuideLayer::GetDynamicMask();
  struct Point {
    engine::Vector2 p;
    bool taken;
  };
  // The third argument is a radius, and a point exactly on the circle still belongs to the hole.
  mask->SetCircleMask(0, 0, 160, true);
  for (Point pt : {Point{{160, 0}, false}, Point{{160.1f, 0}, true}})
    EXPECT_EQ(mask->TakesLocalPoint(pt.p), pt.taken) << pt.p.x;
  // The straight edge of the rounded shape is outside its hole: x = 199 passes and x = 200 is
  // taken. The plain rectangle further down counts its edge as inside, so its very corner (200,
  // 50) passes.
  mask->SetRoundedRectMask(0, 0, 400, 400, 50, true);
  for (Point pt :
       {Point{{199, 0}, false}, Point{{199.9f, 199.9f}, true}, Point{{180, 180}, false}, Point{{200, 0}, true}}) {
    EXPECT_EQ(mask->TakesLocalPoint(pt.p), pt.taken) << pt.p.x << "," << pt.p.y;
  }
  mask->SetRectMask(0, 0, 400, 100, true);
  for (Point pt : {Point{{0, 60}, true}, Point{{0, 40}, false}, Point{{200, 50}, false}})
    EXPECT_EQ(mask->TakesLocalPoint(pt.p), pt.taken);

  // A hole of no width has no corners: the radius stays finite.
  mask->SetRoundedRectMask(0, 0, 0, 100, 20, true);
  EXPECT_TRUE(std::isfinite(mask->shaderCornerRadius()));
  EXPECT_EQ(mask->shaderCornerRadius(), 0.0f);
  EXPECT_EQ(mask->shaderMaskType(), 3);
}

// The screen a tutorial belongs to, owning its registry.
class TutorialScreen final : public engine::Component {
 public:
  // Held by value, so the registry dies with the component when its screen is destroyed.
  Guider guider;
};

TEST_F(GuideLayerTest, TutorialCutShortByItsScreenLeavesTheLayerHidden) {
  engine::GameObject* screen = engine::GameObject::Create("Screen");
  auto* owner = screen->AddComponent<TutorialScreen>();
  int ends = 0;
  owner->guider.CreateGuideStep(
      "bonus",
      [](GuideStep&) {
        GuideLayer::Show();
        GuideLayer::GetDynamicMask()->Show();
        GuideLayer::ShowGuideHand(0, 0, 30, true);
        GuideLayer::SetAlpha(0);
        GuideLayer::FadeTo(1, 0.5f, nullptr);
      },
      [&](GuideStep&) { ++ends; });
  owner->guider.CreateGuideStep(
      "no_end", [](GuideStep&) {}, nullptr);
  // Ending a step that has no end action and starting one that was never created must both do
  // nothing, and must not keep the real step from starting.
  owner->guider.TriggerGuideEnd("no_end");
  owner->guider.TriggerGuideBegin("unknown");
  owner->guider.TriggerGuideBegin("bonus");
  // Longer than the fade of 0.5 s, so the screen goes away with the fade already finished.
  StepSeconds(0.6);
  EXPECT_TRUE(GuideLayer::IsShowing());
  // The hook must be set before it can be called on the next line.
  ASSERT_TRUE(RuntimeHooks::isGuideShowing);
  EXPECT_TRUE(RuntimeHooks::isGuideShowing());  // what the daily bonus asks
  // The last argument of ShowGuideHand mirrors the hand, which shows as a negative x scale.
  EXPECT_EQ(GuideLayer::Instance()->guideHandGo->transform()->localScale().x, -1.0f);

  // The step is still open here. Its layer and hand are hidden along with the screen, but its end
  // action does not run.
  engine::DestroyImmediate(screen);
  EXPECT_FALSE(GuideLayer::IsShowing());
  EXPECT_EQ(ends, 0);
  EXPECT_FALSE(GuideLayer::Instance()->guideHandGo->activeSelf());
}

TEST_F(GuideLayerTest, ContinueButtonAndTouchAreaLoseTheirListenersWhenHidden) {
  GuideLayer::Show();
  int continued = 0;
  GuideLayer::ShowContinueButton(0, -600, "Continue", [&] { ++continued; });
  EXPECT_TRUE(driver.TapObject("UIManager/UICanvas/SafeArea/Overlay/Guide_Layer/Root/ContinueBtn"));
  EXPECT_EQ(continued, 1);
  GuideLayer::HideContinueButton();
  // Shown again with no action: had the hide kept the first listener, the next tap would raise the
  // count to 2.
  GuideLayer::ShowContinueButton(0, -600, "Continue", nullptr);
  driver.TapObject("UIManager/UICanvas/SafeArea/Overlay/Guide_Layer/Root/ContinueBtn");
  EXPECT_EQ(continued, 1);
}

TEST_F(GuideLayerTest, LiftingAnObjectTwiceKeepsItsLatestParentForTheRestore) {
  AreaMask* area = GuideLayer::GetAreaMask();
  ASSERT_NE(area, nullptr);
  engine::GameObject* first = engine::GameObject::CreateWith<engine::RectTransform>("First");
  engine::GameObject* second = engine::GameObject::CreateWith<engine::RectTransform>("Second");
  engine::GameObject* item = engine::GameObject::CreateWith<engine::RectTransform>("Item", first->transform());
  area->Show();
  area->BringGameObjectToFront(item);
  // Moved away by other code while still lifted. The second lift must therefore record this new
  // parent in place of the first one.
  item->transform()->SetParent(second->transform(), true);
  area->BringGameObjectToFront(item);
  EXPECT_EQ(item->transform()->parent(), area->highLightNode.Get());
  Step();
  area->Hide();
  EXPECT_EQ(item->transform()->parent(), second->transform());
  EXPECT_FALSE(area->IsLifted(item));
}

TEST_F(GuideLayerTest, LiftingAnObjectTwiceInPlaceStillRestoresItToItsParent) {
  AreaMask* area = GuideLayer::GetAreaMask();
  ASSERT_NE(area, nullptr);
  engine::GameObject* home = engine::GameObject::CreateWith<engine::RectTransform>("Home");
  engine::GameObject* item = engine::GameObject::CreateWith<engine::RectTransform>("Item", home->transform());
  area->Show();
  area->BringGameObjectToFront(item);
  // The item already sits under the highlight node. If this lift recorded the current parent, the
  // real home would be lost and the item would stay in the hidden area, which the check for being
  // active in the hierarchy would also catch.
  area->BringGameObjectToFront(item);
  Step();
  area->Hide();
  EXPECT_EQ(item->transform()->parent(), home->transform());
  EXPECT_TRUE(item->activeInHierarchy());
}

// The layer keeps its sorting order and moves to the sorting layer it is given.
TEST_F(GuideLayerTest, ResetOrderSetsTheSortingLayer) {
  GuideLayer* layer = GuideLayer::Instance();
  ASSERT_NE(layer, nullptr);
  const int order = layer->SortingOrder();
  GuideLayer::ResetOrder(3);
  EXPECT_EQ(layer->SortingOrder(), order);
  ASSERT_NE(layer->Canvas(), nullptr);
  EXPECT_EQ(layer->Canvas()->sortingLayerID(), 3);
}

}  // namespace
