#include <gtest/gtest.h>

#include <string>

#include "e2e/journey_fixture.h"
#include "engine/render/sdl_window.h"
#include "engine/render/texture_2d.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/screen.h"
#include "server/server_fixture.h"
#include "support/screen_checks.h"
#include "support/shot_window.h"

namespace {

// The game in windows of four shapes: the hall and a puzzle are fitted whole inside each (the
// smaller ratio wins), the rest is the plain bar colour, and nothing of the puzzle lies outside the
// canvas. The frames go to shots/window_sizes/ in the build folder to be looked at.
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

  const struct {
    int width, height;
  } sizes[] = {{540, 960}, {720, 1280}, {1000, 600}, {400, 960}};
  for (const auto& size : sizes) {
    const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
    SCOPED_TRACE(name);
    shots.window().Resize(size.width, size.height);
    StepSeconds(0.5);
    qmtest::WindowCapture shot;
    ASSERT_TRUE(shots.Take("puzzle-" + name, shot));
    ASSERT_EQ(shot.width, size.width);
    ASSERT_EQ(shot.height, size.height);
    EXPECT_TRUE(qmtest::LooksDrawn(shot, 64));

    const engine::Rect area = engine::CanvasScaler::FittedArea(
        engine::Vector2(static_cast<float>(size.width), static_cast<float>(size.height)));
    auto pixel = [&](int x, int y) { return engine::UnpackColor(shot.pixels[static_cast<std::size_t>(y) * shot.width + x]); };
    // Beside or above the canvas: the bars; inside it, by its corners: the game.
    if (area.xMin() >= 2) {
      EXPECT_TRUE(qmtest::ColorsNear(pixel(0, size.height / 2), bars, 0.02f));
      EXPECT_TRUE(qmtest::ColorsNear(pixel(size.width - 1, size.height / 2), bars, 0.02f));
    }
    if (area.yMin() >= 2) {
      EXPECT_TRUE(qmtest::ColorsNear(pixel(size.width / 2, 0), bars, 0.02f));
      EXPECT_TRUE(qmtest::ColorsNear(pixel(size.width / 2, size.height - 1), bars, 0.02f));
    }
    EXPECT_FALSE(qmtest::ColorsNear(pixel(static_cast<int>(area.xMin()) + 3, static_cast<int>(area.yMax()) - 3), bars, 0.02f));
    EXPECT_FALSE(qmtest::ColorsNear(pixel(static_cast<int>(area.xMax()) - 3, static_cast<int>(area.yMin()) + 3), bars, 0.02f));
    // Every label and button of the puzzle lies inside the canvas.
    for (const auto& o : qmtest::Overlaps()) EXPECT_NE(o.second, "(off the canvas)") << o.first;
  }
}

}  // namespace
