#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/journey_fixture.h"
#include "engine/render/image_codec.h"
#include "engine/render/sdl_window.h"
#include "engine/storage.h"
#include "engine/render/texture_2d.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"
#include "engine/ui/ui_system.h"
#include "server/server_fixture.h"
#include "support/screen_checks.h"
#include "support/shot_window.h"
#include "support/ui_driver.h"

namespace {

// The game in windows of four shapes: the hall and a puzzle are fitted whole inside each (the
// smaller ratio wins), the rest is the plain bar colour, nothing of the puzzle lies outside the
// canvas, and the skin shows behind the puzzle where the canvas has no item, lined up with it, in
// every frame after a resize (not only the first one drawn). The frames go to shots/window_sizes/
// in the build folder to be looked at.
class WindowSizesTest : public qmtest::JourneyFixture {
 protected:
  ~WindowSizesTest() override {
    Close();
    engine::Screen::SetSize(1080, 1920);
  }
};

TEST_F(WindowSizesTest, TheCanvasFitsWholeInsideEveryWindowShape) {
  qmtest::ShotWindow shots(qmtest::ShotWindow::ShotsFolder("window_sizes"), [this] { Step(); });
  QM_SKIP_WITHOUT_SHOT_WINDOW(shots);
  const engine::Color bars(0.2f, 0.6f, 0.3f, 1.0f);
  shots.window().SetClearColor(bars);
  qmtest::ServerFixture server(qmtest::ServerFixture::kKey,
                               [](qmserver::ServerOptions& o) { o.otaPath = QM_BINARY_DIR "/ota"; });
  ASSERT_TRUE(server.ok);
  UseOrigin("http://127.0.0.1:" + std::to_string(server.server->port()));
  Boot();
  ASSERT_GT(StepToHall(), 0) << Where();
  EnterFromHall();
  ASSERT_TRUE(WaitFor(qmtest::kPuzzle, 10.0)) << Where();
  StepSeconds(2.5);
  // The skin shown (the default one on a fresh start), to compare the window's pixels with.
  std::string error;
  auto bytes = engine::ReadFile(engine::Storage::StreamingAssetsPath() / "Backgrounds" / "Map_BG_YELLOWFLOWER_1.png");
  ASSERT_TRUE(bytes);
  engine::DecodedImage skin;
  ASSERT_TRUE(engine::ImageCodec::Decode(std::vector<std::uint8_t>(bytes->begin(), bytes->end()), &skin, &error))
      << error;
  ASSERT_EQ(skin.width, 1080);
  ASSERT_EQ(skin.height, 1920);
  auto skinAt = [&](float x, float y) {
    return engine::UnpackColor(
        skin.pixels[static_cast<std::size_t>(y + 960.0f) * 1080 + static_cast<std::size_t>(x + 540.0f)]);
  };
  // Canvas points that no visible item of any canvas covers: there the skin itself shows.
  auto uncovered = [] {
    std::vector<engine::Rect> items;
    for (const engine::DrawEntry& e : engine::UISystem::BuildDrawList()) {
      if (e.graphic->color().a * engine::CanvasGroup::InheritedAlpha(e.graphic->gameObject()) < 0.01f) continue;
      auto* rt = e.graphic->gameObject()->transformAs<engine::RectTransform>();
      if (!rt) continue;
      const engine::Rect world = rt->worldRect();
      auto canvas = [](engine::Vector2 w) {
        return qmtest::UIDriver::ScreenToCanvas(engine::Screen::WorldToScreen(w));
      };
      const engine::Vector2 a = canvas(world.min()), b = canvas(world.max());
      items.emplace_back(a.x, a.y, b.x - a.x, b.y - a.y);
    }
    std::vector<engine::Vector2> points;
    for (float y = -800; y <= 800; y += 80) {
      for (float x = -480; x <= 480; x += 60) {
        const engine::Vector2 p(x, y);
        if (std::none_of(items.begin(), items.end(), [&](const engine::Rect& r) { return r.Contains(p); }))
          points.push_back(p);
      }
    }
    return points;
  };

  const struct { int width, height; } sizes[] = {{540, 960}, {720, 1280}, {1000, 600}, {400, 960}};
  for (const auto& size : sizes) {
    const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
    SCOPED_TRACE(name);
    shots.window().Resize(size.width, size.height);
    StepSeconds(0.5);
    // A frame drawn before the one looked at: the fault showed from the second frame on.
    qmtest::WindowCapture first;
    ASSERT_TRUE(first.Take(shots.window()));
    qmtest::WindowCapture shot;
    ASSERT_TRUE(shots.Take("puzzle-" + name, shot));
    ASSERT_EQ(shot.width, size.width);
    ASSERT_EQ(shot.height, size.height);
    EXPECT_TRUE(qmtest::LooksDrawn(shot, 64));

    const engine::Rect area = engine::CanvasScaler::FittedArea(
        engine::Vector2(static_cast<float>(size.width), static_cast<float>(size.height)));
    auto pixel = [&](int x, int y) {
      return engine::UnpackColor(shot.pixels[static_cast<std::size_t>(y) * shot.width + x]);
    };
    // Beside or above the canvas: the bars; inside it, by its corners: the game.
    if (area.xMin() >= 2) {
      EXPECT_TRUE(qmtest::ColorsNear(pixel(0, size.height / 2), bars, 0.02f));
      EXPECT_TRUE(qmtest::ColorsNear(pixel(size.width - 1, size.height / 2), bars, 0.02f));
    }
    if (area.yMin() >= 2) {
      EXPECT_TRUE(qmtest::ColorsNear(pixel(size.width / 2, 0), bars, 0.02f));
      EXPECT_TRUE(qmtest::ColorsNear(pixel(size.width / 2, size.height - 1), bars, 0.02f));
    }
    EXPECT_FALSE(
        qmtest::ColorsNear(pixel(static_cast<int>(area.xMin()) + 3, static_cast<int>(area.yMax()) - 3), bars, 0.02f));
    EXPECT_FALSE(
        qmtest::ColorsNear(pixel(static_cast<int>(area.xMax()) - 3, static_cast<int>(area.yMin()) + 3), bars, 0.02f));
    // A point may fall on a thin stroke of the picture that scaling blurs: nearly all must agree.
    const std::vector<engine::Vector2> sky = uncovered();
    ASSERT_GE(sky.size(), 20u);
    std::size_t skinShown = 0;
    for (const engine::Vector2& p : sky)
      skinShown += qmtest::ColorsNear(shot.At(p.x, p.y), skinAt(p.x, p.y), 0.1f) ? 1 : 0;
    EXPECT_GE(skinShown * 20, sky.size() * 19) << skinShown << " of " << sky.size() << " free points show the skin";
    // Every label and button of the puzzle lies inside the canvas.
    for (const auto& o : qmtest::Overlaps()) EXPECT_NE(o.second, "(off the canvas)") << o.first;
  }
}

}  // namespace
