#include "engine/ui/hole_overlay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "../render/render_test_scene.h"
#include "engine/render/image_codec.h"
#include "engine/render/sdl_offscreen.h"
#include "engine/ui/button.h"
#include "support/scene_fixture.h"
#include "support/ui_driver.h"
#include "support/ui_objects.h"

namespace engine {
namespace {

using qmtest::SmallCanvas;

class HoleOverlayTest : public qmtest::SceneTest {
 protected:
  // A black layer over the whole 540 x 960 screen (canvas units are two pixels).
  HoleOverlay* MakeLayer() {
    Screen::SetSize(540, 960);
    GameObject* root = Canvas::CreateCanvasObject("Root", 0);
    RectTransform* rt = qmtest::MakeRect("Layer", root->transform(), {0, 0});
    rt->SetAnchors({0, 0}, {1, 1});
    auto* layer = rt->gameObject()->AddComponent<HoleOverlay>();
    layer->SetColor(Color::Black());
    return layer;
  }
  std::vector<std::uint32_t> Draw() {
    Step();
    SdlOffscreen out;
    EXPECT_TRUE(out.Resize(540, 960));
    out.DrawFrame(Color::White());
    return out.ReadPixels();
  }
  // The red channel at a canvas point: 1 where the hole shows the white below, 0 on the layer.
  static float At(const std::vector<std::uint32_t>& px, Vector2 canvas) {
    return SmallCanvas::At(px, 540, 270 + static_cast<int>(canvas.x / 2), 480 + static_cast<int>(canvas.y / 2)).r;
  }
  qmtest::ScreenSizeGuard screenGuard_;
};

TEST_F(HoleOverlayTest, EachShapeCutsItsOwnHole) {
  using Shape = HoleOverlay::Shape;
  struct Probe {
    Vector2 at;
    bool clear;
  };
  struct Case {
    Shape shape;
    std::vector<Probe> probes;
  } cases[] = {
      // A 400 x 200 hole at the centre.
      {Shape::Rectangle, {{{190, 90}, true}, {{0, 120}, false}, {{215, 0}, false}}},
      {Shape::Ellipse, {{{190, 90}, false}, {{150, 0}, true}, {{0, 90}, true}, {{150, 75}, false}}},
      {Shape::Circle, {{{150, 0}, false}, {{0, 90}, true}, {{60, 60}, true}}},
      {Shape::RoundedRectangle, {{{190, 90}, false}, {{190, 0}, true}, {{100, 95}, true}}},
      {Shape::None, {{{0, 0}, false}}},
  };
  HoleOverlay* layer = MakeLayer();
  for (const auto& c : cases) {
    layer->SetHole(c.shape, {0, 0}, {400, 200}, 80);
    auto px = Draw();
    for (const auto& p : c.probes) {
      EXPECT_NEAR(At(px, p.at), p.clear ? 1.0f : 0.0f, 0.05f)
          << "shape " << static_cast<int>(c.shape) << " at " << p.at.x << "," << p.at.y;
      EXPECT_EQ(layer->InHole(p.at), p.clear) << "shape " << static_cast<int>(c.shape);
    }
    // Far from the hole, every corner of the screen is covered.
    EXPECT_NEAR(At(px, {-538, -958}), 0.0f, 0.05f);
    EXPECT_NEAR(At(px, {538, 958}), 0.0f, 0.05f);
  }
}

TEST_F(HoleOverlayTest, SoftEdgeFadesOutsideTheHoleAndAnOffCentreHoleStillCoversTheRest) {
  HoleOverlay* layer = MakeLayer();
  layer->SetHole(HoleOverlay::Shape::Circle, {300, -500}, {200, 200});
  layer->SetSoftness(40);
  layer->SetColor(Color(0, 0, 0, 0.8f));
  auto px = Draw();
  if (const char* dump = std::getenv("QM_DUMP_PNG")) ImageCodec::WritePng(dump, 540, 960, px);
  layer->SetColor(Color::Black());
  px = Draw();
  EXPECT_NEAR(At(px, {300, -500}), 1.0f, 0.05f);
  EXPECT_NEAR(At(px, {300 + 98, -500}), 1.0f, 0.08f);   // just inside the edge
  EXPECT_NEAR(At(px, {300 + 120, -500}), 0.5f, 0.12f);  // half way through the fade
  EXPECT_NEAR(At(px, {300, -500 + 150}), 0.0f, 0.05f);  // past it
  EXPECT_NEAR(At(px, {-500, 800}), 0.0f, 0.05f);
  // Every pixel of the layer's edges is covered, the corners too.
  for (int x = 0; x < 540; ++x) {
    ASSERT_NEAR(SmallCanvas::At(px, 540, x, 0).r, 0.0f, 0.05f) << x;
    ASSERT_NEAR(SmallCanvas::At(px, 540, x, 959).r, 0.0f, 0.05f) << x;
  }
  for (int y = 0; y < 960; ++y) {
    ASSERT_NEAR(SmallCanvas::At(px, 540, 0, y).r, 0.0f, 0.05f) << y;
    ASSERT_NEAR(SmallCanvas::At(px, 540, 539, y).r, 0.0f, 0.05f) << y;
  }
}

// The ring around a round hole leaves no pixel of the layer unpainted: off-centre, fractional sizes,
// with and without a soft edge, on the software rasterizer.
TEST_F(HoleOverlayTest, RoundHolesLeaveNoUnpaintedPixelAroundThem) {
  using Shape = HoleOverlay::Shape;
  struct Case {
    Shape shape;
    Vector2 centre;
    Vector2 size;
    float softness;
  } cases[] = {
      {Shape::Circle, {0, 0}, {300, 300}, 0},
      {Shape::Circle, {123.4f, -217.7f}, {251.3f, 251.3f}, 0},
      {Shape::Circle, {-301, 555}, {96.6f, 96.6f}, 24},
      {Shape::Ellipse, {0, 0}, {500, 220}, 0},
      {Shape::Ellipse, {77.7f, 311.1f}, {333.3f, 145.5f}, 0},
      {Shape::Ellipse, {-150.5f, -640.2f}, {620.9f, 180.1f}, 30},
  };
  HoleOverlay* layer = MakeLayer();
  int shot = 0;
  for (const auto& c : cases) {
    layer->SetHole(c.shape, c.centre, c.size);
    layer->SetSoftness(c.softness);
    auto px = Draw();
    if (const char* dir = std::getenv("QM_DUMP_DIR")) {
      ImageCodec::WritePng(std::string(dir) + "/hole_" + std::to_string(shot) + ".png", 540, 960, px);
    }
    ++shot;
    // Past the soft edge and a pixel and a half more, the layer must be solid everywhere.
    const float margin = c.softness + 3.0f;
    const float a = c.shape == Shape::Circle ? std::min(c.size.x, c.size.y) * 0.5f : c.size.x * 0.5f;
    const float b = c.shape == Shape::Circle ? a : c.size.y * 0.5f;
    int unpainted = 0;
    std::string first;
    for (int y = 0; y < 960; ++y) {
      for (int x = 0; x < 540; ++x) {
        const Vector2 p((x + 0.5f - 270) * 2, (y + 0.5f - 480) * 2);
        const float dx = (p.x - c.centre.x) / (a + margin), dy = (p.y - c.centre.y) / (b + margin);
        if (dx * dx + dy * dy <= 1.0f) continue;
        if (SmallCanvas::At(px, 540, x, y).r > 0.05f) {
          if (unpainted++ == 0) first = std::to_string(x) + "," + std::to_string(y);
        }
      }
    }
    EXPECT_EQ(unpainted, 0) << "case " << shot - 1 << ", first at pixel " << first;
  }
}

TEST_F(HoleOverlayTest, TouchesInsideTheHoleReachWhatLiesBelow) {
  Screen::SetSize(1080, 1920);
  GameObject* root = Canvas::CreateCanvasObject("Root", 0);
  auto* target = qmtest::MakeImage("Target", root->transform(), {1000, 1800})->gameObject()->AddComponent<Button>();
  int clicks = 0;
  target->onClick().AddListener([&] { ++clicks; });
  RectTransform* rt = qmtest::MakeRect("Layer", root->transform(), {0, 0});
  rt->SetAnchors({0, 0}, {1, 1});
  auto* layer = rt->gameObject()->AddComponent<HoleOverlay>();
  layer->SetHole(HoleOverlay::Shape::RoundedRectangle, {0, 200}, {300, 120}, 30);
  qmtest::UIDriver ui([this] { Step(); });
  ui.Tap({0, 200});
  ui.Tap({147, 257});  // the layer's own corner of the rounded hole
  ui.Tap({0, -200});
  EXPECT_EQ(clicks, 1);
  layer->ClearHole();
  ui.Tap({0, 200});
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace engine
