/*
 * Builds small canvases in a test scene and checks their scaling, sorting, hit testing, clipping
 * and inherited group settings. Hits are read through the driver's ListUnder, which lists paths
 * front to back at a point measured from the screen's centre, while UISystem::BuildDrawList gives
 * the same scene back to front. Most tests change a property and read straight away without
 * stepping a frame, so layout, order and clipping must be up to date on read.
 */
#include "engine/ui/canvas.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_renderer.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic_raycaster.h"
#include "engine/ui/mask.h"
#include "engine/ui/ui_system.h"
#include "support/scene_fixture.h"
#include "support/ui_driver.h"
#include "support/ui_objects.h"

namespace engine {
namespace {

using qmtest::MakeImage;
using qmtest::MakeRect;

class CanvasTest : public qmtest::SceneTest {
 protected:
  qmtest::ScreenSizeGuard screen_;
  // The driver gets the fixture's Step as its way to advance a frame.
  qmtest::UIDriver ui_{[this] { Step(); }};
};

TEST_F(CanvasTest, RootCanvasScalesToTheScreenAndChildrenResolveOnRead) {
  GameObject* root = Canvas::CreateCanvasObject("Root", 0);
  auto* canvasRect = root->transformAs<RectTransform>();
  RectTransform* bar = MakeRect("Bar", canvasRect, {0, 200});
  // Stretched along the canvas's top edge. The size delta of 0 makes its width follow the canvas,
  // and its height stays 200.
  bar->SetAnchors({0, 1}, {1, 1});
  // The pivot on the top edge makes the bar hang down from the canvas's top, which puts its middle
  // 100 units lower.
  bar->SetPivot({0.5f, 1});
  RectTransform* icon = MakeRect("Icon", bar, {100, 100});
  icon->SetAnchors({1, 0.5f}, {1, 0.5f});
  icon->SetAnchoredPosition({-60, 0});

  // A game canvas fits whole inside the screen by the smaller ratio, centred (bars on the rest); a
  // canvas that follows the width grows or shrinks in height with the screen instead.
  using Mode = CanvasScaler::ScaleMode;
  struct Size {
    Mode mode;
    int w, h;
    float scale;
    float canvasWidth, canvasHeight;
  };
  // FitInside takes the smaller of w / 1080 and h / 1920: 540 x 1170 gives min(0.5, 0.61) = 0.5,
  // and 1000 x 600 gives min(0.93, 0.3125). 300 x 300 would give 0.156 but is held at 0.3125.
  // ScaleWithScreenSize uses the width alone and lets the height follow: 540 x 1170 gives 0.5 and
  // 1170 / 0.5 = 2340, and 1440 x 1920 gives 1.333 and a height of 1440.
  for (Size s :
       {Size{Mode::FitInside, 1080, 1920, 1.0f, 1080, 1920}, Size{Mode::FitInside, 540, 1170, 0.5f, 1080, 1920},
        Size{Mode::FitInside, 1440, 1920, 1.0f, 1080, 1920}, Size{Mode::FitInside, 1000, 600, 0.3125f, 1080, 1920},
        // A window made smaller than the minimum from outside: the canvas stays at the scale that reads.
        Size{Mode::FitInside, 300, 300, 0.3125f, 1080, 1920},
        Size{Mode::ScaleWithScreenSize, 540, 1170, 0.5f, 1080, 2340},
        Size{Mode::ScaleWithScreenSize, 1440, 1920, 1440 / 1080.0f, 1080, 1440}}) {
    root->GetComponent<CanvasScaler>()->SetUiScaleMode(s.mode);
    // No frame is stepped after this, so the reads below have to work out the new layout
    // themselves.
    Screen::SetSize(s.w, s.h);
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    Canvas* canvas = root->GetComponent<Canvas>();
    EXPECT_NEAR(canvas->scaleFactor(), s.scale, 1e-5);
    EXPECT_NEAR(canvasRect->rect().width, s.canvasWidth, 1e-3);
    EXPECT_NEAR(canvasRect->rect().height, s.canvasHeight, 1e-3);
    EXPECT_NEAR(bar->rect().width, s.canvasWidth, 1e-3);
    // The bar's top edge is the canvas's top edge, in world pixels from the screen's centre.
    Vector3 corners[4];
    bar->GetWorldCorners(corners);
    // Corner 1 is top left and corner 2 top right, so these two give the top and the right edge.
    EXPECT_NEAR(corners[1].y, s.canvasHeight / 2.0f * s.scale, 1e-2);
    EXPECT_NEAR(corners[2].x, s.canvasWidth / 2.0f * s.scale, 1e-2);
    // The icon sits 60 units in from the right edge, in the bar's middle.
    EXPECT_NEAR(icon->position().x, (s.canvasWidth / 2 - 60) * s.scale, 1e-2);
    EXPECT_NEAR(icon->position().y, (s.canvasHeight / 2 - 100) * s.scale, 1e-2);
  }
}

TEST(CanvasScaler, FittedAreaIsTheCentredCanvasAtTheSmallerRatio) {
  // The area is the scaled canvas, centred. 1000 x 600 has scale 0.3125, so the width is 337.5 and
  // x is (1000 - 337.5) / 2 = 331.25. At 400 x 960 the width decides, leaving bars of 124.4 above
  // and below. At 300 x 300 the minimum scale makes the canvas larger than the screen, so its
  // origin is negative: (300 - 600) / 2 = -150. A screen without width gives an area without
  // width.
  const struct {
    Vector2 screen;
    Rect area;
  } cases[] = {{{1080, 1920}, Rect(0, 0, 1080, 1920)},
               {{540, 960}, Rect(0, 0, 540, 960)},
               {{1000, 600}, Rect(331.25f, 0, 337.5f, 600)},
               {{400, 960}, Rect(0, 124.444f, 400, 711.111f)},
               {{300, 300}, Rect(-18.75f, -150, 337.5f, 600)},
               {{0, 600}, Rect(0, 0, 0, 600)}};
  for (const auto& c : cases) {
    const Rect r = CanvasScaler::FittedArea(c.screen);
    SCOPED_TRACE(std::to_string(c.screen.x) + "x" + std::to_string(c.screen.y));
    EXPECT_NEAR(r.x, c.area.x, 1e-2);
    EXPECT_NEAR(r.y, c.area.y, 1e-2);
    EXPECT_NEAR(r.width, c.area.width, 1e-2);
    EXPECT_NEAR(r.height, c.area.height, 1e-2);
  }
}

TEST_F(CanvasTest, SafeAreaIsASettingAndScreenPointsMapToLocalPoints) {
  Screen::SetSafeArea(Rect(0, 100, 1080, 1720));
  EXPECT_EQ(Screen::safeArea(), Rect(0, 100, 1080, 1720));
  GameObject* root = Canvas::CreateCanvasObject("Root", 0);
  RectTransform* box = MakeRect("Box", root->transform(), {200, 100}, {100, 50});
  Vector2 local;
  // (540, 960) is the centre of the screen, so this point is the box's own position and maps to
  // its local origin.
  ASSERT_TRUE(ScreenPointToLocalPointInRectangle(*box, {540 + 100, 960 + 50}, &local));
  EXPECT_EQ(local, Vector2(0, 0));
  // The box covers 0 to 200 across and 0 to 100 up from the centre: 199 is just inside, 201 just
  // outside.
  EXPECT_TRUE(RectangleContainsScreenPoint(*box, {540 + 199, 960 + 99}));
  EXPECT_FALSE(RectangleContainsScreenPoint(*box, {540 + 201, 960 + 50}));
}

TEST_F(CanvasTest, OrderIsSortingOrderThenCreationThenHierarchy) {
  GameObject* a = Canvas::CreateCanvasObject("A", 5);
  GameObject* b = Canvas::CreateCanvasObject("B", 5);
  GameObject* c = Canvas::CreateCanvasObject("C", 1);
  MakeImage("ImgA", a->transform(), {100, 100});
  MakeImage("ImgB1", b->transform(), {100, 100});
  MakeImage("ImgB2", b->transform(), {100, 100});
  MakeImage("ImgC", c->transform(), {100, 100});
  // Front first: with equal order the later canvas B beats A, and within B the later sibling is on
  // top. C has the lowest order and comes last.
  EXPECT_EQ(ui_.ListUnder({0, 0}), (std::vector<std::string>{"B/ImgB2", "B/ImgB1", "A/ImgA", "C/ImgC"}));

  // A nested canvas with its own sorting lifts its subtree; without it, it draws in its parent's order.
  GameObject* nested = Canvas::CreateCanvasObject("Nested", 10, c->transform());
  MakeImage("ImgN", nested->transform(), {100, 100});
  EXPECT_EQ(ui_.ListUnder({0, 0}).front(), "C/Nested/ImgN");
  // Its order of 10 no longer counts, and it falls back to just above ImgC, the sibling before it.
  nested->GetComponent<Canvas>()->SetOverrideSorting(false);
  auto under = ui_.ListUnder({0, 0});
  EXPECT_EQ(std::vector<std::string>(under.end() - 2, under.end()),
            (std::vector<std::string>{"C/Nested/ImgN", "C/ImgC"}));
  a->GetComponent<Canvas>()->SetSortingOrder(6);
  EXPECT_EQ(ui_.ListUnder({0, 0}).front(), "A/ImgA");

  // The draw list runs the other way: what is drawn first lies at the back.
  auto draw = UISystem::BuildDrawList();
  ASSERT_EQ(draw.size(), 5u);
  EXPECT_EQ(draw.front().graphic->gameObject()->name(), "ImgC");
  EXPECT_EQ(draw.back().graphic->gameObject()->name(), "ImgA");
}

TEST_F(CanvasTest, CanvasBuiltHiddenSortsByCreationNotFirstActivation) {
  // A template built under a hidden holder, then a visible canvas of the same order, then the
  // template is shown: it was created first, so it stays below.
  GameObject* holder = GameObject::Create("Holder");
  holder->SetActive(false);
  GameObject* early = GameObject::CreateWith<RectTransform>("Early", holder->transform());
  // Assembled by hand because the canvas has to come into being under an inactive parent, before
  // Late exists.
  early->AddComponent<Canvas>()->SetSortingOrder(3);
  early->AddComponent<CanvasScaler>();
  early->AddComponent<GraphicRaycaster>();
  MakeImage("ImgEarly", early->transform(), {100, 100});
  GameObject* late = Canvas::CreateCanvasObject("Late", 3);
  MakeImage("ImgLate", late->transform(), {100, 100});
  holder->SetActive(true);
  EXPECT_EQ(ui_.ListUnder({0, 0}), (std::vector<std::string>{"Late/ImgLate", "Holder/Early/ImgEarly"}));
}

TEST_F(CanvasTest, HitsFallThroughGroupsThatDoNotBlockAndStopAtMasks) {
  GameObject* root = Canvas::CreateCanvasObject("Root", 0);
  MakeImage("Back", root->transform(), {1000, 1000});
  RectTransform* panel = MakeRect("Panel", root->transform(), {400, 400});
  MakeImage("Front", panel, {400, 400});
  auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
  EXPECT_EQ(ui_.ListUnder({0, 0}).front(), "Root/Panel/Front");
  group->SetBlocksRaycasts(false);
  // Turning the group's blocking off takes Front out of the hits, and the touch lands on the image
  // behind.
  EXPECT_EQ(ui_.ListUnder({0, 0}), (std::vector<std::string>{"Root/Back"}));
  group->SetBlocksRaycasts(true);

  // A mask of 100 x 100 hides the part of Front outside it from touches.
  RectTransform* maskRect = MakeRect("Mask", root->transform(), {100, 100});
  maskRect->gameObject()->AddComponent<RectMask2D>();
  MakeImage("Clipped", maskRect, {400, 400});
  EXPECT_EQ(ui_.ListUnder({0, 0}).front(), "Root/Mask/Clipped");
  // 150 is outside the mask's 50 to either side but within Front's 200.
  EXPECT_EQ(ui_.ListUnder({150, 0}).front(), "Root/Panel/Front");
  auto draw = UISystem::BuildDrawList();
  ASSERT_TRUE(draw.back().clip.has_value());
  // A clip is a corner and a size, measured from the screen's centre.
  EXPECT_EQ(*draw.back().clip, Rect(-50, -50, 100, 100));

  // A canvas whose raycaster is off still draws but takes no touches.
  root->GetComponent<GraphicRaycaster>()->SetEnabled(false);
  EXPECT_TRUE(ui_.ListUnder({0, 0}).empty());
  // Back, Front and Clipped: drawing does not depend on the raycaster.
  EXPECT_EQ(UISystem::BuildDrawList().size(), 3u);
}

TEST_F(CanvasTest, KeptDrawListFollowsEveryChangeBetweenFrames) {
  GameObject* root = Canvas::CreateCanvasObject("Root", 0);
  RectTransform* window = MakeRect("Window", root->transform(), {100, 100});
  window->gameObject()->AddComponent<RectMask2D>();
  Image* a = MakeImage("A", window, {400, 400});
  Image* b = MakeImage("B", root->transform(), {50, 50});
  // Fetches the list anew on each call, so a change that failed to refresh the kept list would
  // show as the old names.
  auto names = [] {
    std::vector<std::string> out;
    for (const auto& e : UISystem::BuildDrawList()) out.push_back(e.graphic->gameObject()->name());
    return out;
  };
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B"}));  // kept, same answer

  window->SetAnchoredPosition({200, 0});  // a mask that moves clips where it is now
  // The window's centre is now at 200, so the clip starts at 200 - 50 = 150.
  EXPECT_EQ(*UISystem::BuildDrawList().front().clip, Rect(150, -50, 100, 100));
  b->transform()->SetAsFirstSibling();
  EXPECT_EQ(names(), (std::vector<std::string>{"B", "A"}));
  a->SetEnabled(false);
  EXPECT_EQ(names(), (std::vector<std::string>{"B"}));
  a->SetEnabled(true);
  window->gameObject()->SetActive(false);
  EXPECT_EQ(names(), (std::vector<std::string>{"B"}));
  window->gameObject()->SetActive(true);
  // B joins as the window's last child, so it is drawn after A and takes on the window's clip.
  b->transform()->SetParent(window);
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "B"}));
  EXPECT_TRUE(UISystem::BuildDrawList().back().clip.has_value());
  // Culling removes A from the list although it stays enabled and active.
  a->canvasRenderer()->SetCull(true);
  EXPECT_EQ(names(), (std::vector<std::string>{"B"}));
  // Takes effect at once, without waiting for the end of a frame, so the next read must already do
  // without B.
  DestroyImmediate(b->gameObject());
  EXPECT_TRUE(names().empty());
  MakeImage("C", root->transform(), {50, 50});
  // With the mask off, A stays in the list but loses its clip.
  window->GetComponent<RectMask2D>()->SetEnabled(false);
  a->canvasRenderer()->SetCull(false);
  EXPECT_EQ(names(), (std::vector<std::string>{"A", "C"}));
  EXPECT_FALSE(UISystem::BuildDrawList().front().clip.has_value());
}

TEST_F(CanvasTest, AlphaThresholdLetsTransparentPixelsThrough) {
  GameObject* root = Canvas::CreateCanvasObject("Root", 0);
  MakeImage("Back", root->transform(), {1000, 1000});
  Image* img = MakeImage("Round", root->transform(), {200, 200});
  // 2 x 2 sprite: only the top-right pixel is opaque.
  img->SetSprite(Sprite::FromPixels("dot", 2, 2, {0xFFFFFF00, 0xFFFFFF00, 0xFFFFFF00, 0xFFFFFFFF}));
  // Without a threshold the whole rect takes touches, transparent pixels included.
  EXPECT_EQ(ui_.ListUnder({-50, -50}).front(), "Root/Round");
  img->SetAlphaHitTestMinimumThreshold(0.1f);
  // (-50, -50) falls in the lower left quarter of the 200 x 200 image, on a transparent pixel, so
  // the touch goes to Back.
  EXPECT_EQ(ui_.ListUnder({-50, -50}).front(), "Root/Back");
  EXPECT_EQ(ui_.ListUnder({50, 50}).front(), "Root/Round");
}

TEST_F(CanvasTest, CanvasGroupAlphaAndInteractivityAreInherited) {
  GameObject* root = Canvas::CreateCanvasObject("Root", 0);
  RectTransform* outer = MakeRect("Outer", root->transform(), {100, 100});
  auto* g1 = outer->gameObject()->AddComponent<CanvasGroup>();
  RectTransform* inner = MakeRect("Inner", outer, {100, 100});
  auto* g2 = inner->gameObject()->AddComponent<CanvasGroup>();
  Image* img = MakeImage("Img", inner, {10, 10});
  g1->SetAlpha(0.5f);
  g2->SetAlpha(0.5f);
  // Group alphas multiply down the hierarchy: 0.5 x 0.5 = 0.25.
  EXPECT_FLOAT_EQ(img->drawColor().a, 0.25f);
  // Cuts the outer group off for alpha and interactivity alike, so g1's settings stop mattering
  // until this is undone.
  g2->SetIgnoreParentGroups(true);
  EXPECT_FLOAT_EQ(img->drawColor().a, 0.5f);
  g1->SetInteractable(false);
  EXPECT_TRUE(CanvasGroup::AllowsInteraction(img->gameObject()));
  g2->SetIgnoreParentGroups(false);
  // With the parent counted again, one group that is not interactable is enough to refuse, though
  // g2 itself allows it.
  EXPECT_FALSE(CanvasGroup::AllowsInteraction(img->gameObject()));
}

}  // namespace
}  // namespace engine
