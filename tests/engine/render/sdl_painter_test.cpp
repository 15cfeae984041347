#include "engine/render/sdl_painter.h"

#include <gtest/gtest.h>

#include "engine/render/image_codec.h"
#include "engine/render/sdl_offscreen.h"
#include "render_test_scene.h"
#include "support/scene_fixture.h"
#include "engine/ui/canvas_group.h"
#include "../ui/ui_test_helpers.h"

namespace engine {
namespace {

using qmtest::SmallCanvas;

class SdlPainterTest : public qmtest::SceneTest {
 protected:
  qmtest::ScreenSizeGuard screenGuard_;
};

TEST_F(SdlPainterTest, SmallCanvasDrawsEachElementWhereTheLayoutSaysOffscreen) {
  SmallCanvas::Build();
  Step();
  SdlOffscreen out;
  ASSERT_TRUE(out.Resize(540, 960));
  out.DrawFrame(SmallCanvas::kBackground);
  auto px = out.ReadPixels();
  if (const char* dump = std::getenv("QM_DUMP_PNG")) ImageCodec::WritePng(dump, 540, 960, px);
  const int w = 540;
  // Panel: centre (145, 730), 200 x 100 pixels; its rounded corners leave the very corner empty.
  EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 145, 730), SmallCanvas::kPanel));
  EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 50, 690), SmallCanvas::kPanel));
  EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 46, 681), SmallCanvas::kBackground));
  // Bar: 200 x 100 at centre (395, 730), filled from the left up to x = 395.
  EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 340, 730), SmallCanvas::kBar));
  EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 450, 730), SmallCanvas::kBackground));
  // Label: blue ink inside its box around the centre, none far from it.
  EXPECT_GT(SmallCanvas::Count(px, w, 195, 430, 345, 530, SmallCanvas::kLabel), 500);
  EXPECT_EQ(SmallCanvas::Count(px, w, 0, 380, 150, 580, SmallCanvas::kLabel), 0);
  // Strip: 400 pixels wide but clipped to the 150 x 150 window at centre (270, 230).
  EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 270, 230), SmallCanvas::kStrip));
  EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 200, 230), SmallCanvas::kStrip));
  EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 120, 230), SmallCanvas::kBackground));
  EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 420, 230), SmallCanvas::kBackground));
}

}  // namespace
}  // namespace engine
