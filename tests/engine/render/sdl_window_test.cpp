#include "engine/render/sdl_window.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/image_codec.h"
#include "engine/storage.h"
#include "render_test_scene.h"
#include "support/scene_fixture.h"
#include "support/temp_dir.h"
#include "support/virtual_display.h"
#include "support/ui_objects.h"

// The display and message-bus libraries keep a few allocations for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\nleak:libGLX\nleak:libEGL\nleak:libgallium\n"
         "leak:libLLVM\nleak:swrast_dri\nleak:libGL.so\n";
}

namespace engine {
namespace {

using qmtest::SmallCanvas;

class SdlWindowTest : public qmtest::SceneTest {
 protected:
  qmtest::ScreenSizeGuard screenGuard_;
};

// The real window under a virtual display: what it shows is what the layout says.
TEST_F(SdlWindowTest, ScreenshotOfSmallCanvasShowsEachElementWhereTheLayoutSays) {
  qmtest::VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << "no virtual display: " << display.why();
  qmtest::ScopedDisplayEnv env(display.name());
  std::string error;
  auto window = SdlWindow::Open(SdlWindow::Options{}, &error);
  ASSERT_TRUE(window) << error;
  ASSERT_EQ(window->metrics().drawableWidth, 540);
  ASSERT_EQ(window->metrics().drawableHeight, 960);

  SmallCanvas::Build();
  window->SetClearColor(SmallCanvas::kBackground);
  window->PollEvents();
  Step();
  window->Draw();
  std::vector<std::uint32_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(window->ReadPixels(&px, &w, &h));
  window->Present();
  ASSERT_EQ(w, 540);
  ASSERT_EQ(h, 960);
  if (const char* dump = std::getenv("QM_DUMP_PNG")) ImageCodec::WritePng(dump, w, h, px);

  EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 145, 730), SmallCanvas::kPanel)) << window->rendererName();
  EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 46, 681), SmallCanvas::kBackground));
  EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 340, 730), SmallCanvas::kBar));
  EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 450, 730), SmallCanvas::kBackground));
  EXPECT_GT(SmallCanvas::Count(px, w, 195, 430, 345, 530, SmallCanvas::kLabel), 500);
  EXPECT_EQ(SmallCanvas::Count(px, w, 0, 380, 150, 580, SmallCanvas::kLabel), 0);
  EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 200, 230), SmallCanvas::kStrip));
  EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 120, 230), SmallCanvas::kBackground));
}

// Window tests of one program one after the other, each with its display and window: the second
// window draws too (it used to write to the first test's server, gone by then, which ended the
// whole program).
TEST_F(SdlWindowTest, ASecondWindowTestInTheSameProgramDraws) {
  SmallCanvas::Build();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    qmtest::VirtualDisplay display;
    if (!display.ok()) GTEST_SKIP() << "no virtual display: " << display.why();
    qmtest::ScopedDisplayEnv env(display.name());
    std::string error;
    auto window = SdlWindow::Open(SdlWindow::Options{}, &error);
    ASSERT_TRUE(window) << error;
    window->SetClearColor(SmallCanvas::kBackground);
    window->PollEvents();
    Step();
    window->Draw();
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(window->ReadPixels(&px, &w, &h));
    EXPECT_TRUE(SmallCanvas::Near(SmallCanvas::At(px, w, 145, 730), SmallCanvas::kPanel));
  }
}

// A transparent plain fill over the picture (a screen's see-through backing) stays see-through in
// every frame, not only the first: the bars painted at the end of a frame used to leave the renderer
// drawing untextured meshes opaque, which hid the skin behind every screen from the second frame on.
TEST_F(SdlWindowTest, ATransparentFillStaysSeeThroughAfterTheFirstFrame) {
  qmtest::VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << "no virtual display: " << display.why();
  qmtest::ScopedDisplayEnv env(display.name());
  std::string error;
  auto window = SdlWindow::Open(SdlWindow::Options{}, &error);
  ASSERT_TRUE(window) << error;
  GameObject* root = Canvas::CreateCanvasObject("Root", 0);
  auto layer = [&](const char* name, Color colour) {
    auto* go = GameObject::CreateWith<RectTransform>(name, root->transform());
    go->transformAs<RectTransform>()->SetAnchors({0, 0}, {1, 1});
    go->AddComponent<Image>()->SetColor(colour);
  };
  const Color picture(0.9f, 0.7f, 0.2f, 1.0f);
  layer("Picture", picture);
  layer("Backing", Color(0.16f, 0.14f, 0.25f, 0.0f));
  // A window of another shape paints bars, which is where the drawing mode changed.
  window->Resize(720, 960);
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    window->PollEvents();
    Step();
    window->Draw();
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(window->ReadPixels(&px, &w, &h));
    window->Present();
    EXPECT_TRUE(SmallCanvas::Near(UnpackColor(px[static_cast<std::size_t>(h / 2) * w + w / 2]), picture));
  }
}

// A window opens inside the display's usable area with its title bar: shrunk keeping its shape
// when it does not fit, never below the minimum size, centred in the room left.
TEST(SdlWindowPlace, FitsTheUsableAreaKeepingTheShape) {
  using P = SdlWindow::Placement;
  const struct {
    int width, height;
    P usable;
    int top;
    P expected;
  } cases[] = {
      {540, 960, {0, 0, 1920, 1080}, 30, {690, 75, 540, 960}},
      // A 1366 x 768 display with a panel of 28 at the top: the window shrinks to 710 rows.
      {540, 960, {0, 28, 1366, 740}, 30, {483, 58, 399, 710}},
      {540, 960, {100, 0, 800, 600}, 0, {331, 0, 338, 600}},
      {1000, 600, {0, 0, 800, 1000}, 0, {0, 260, 800, 480}},
      {200, 200, {0, 0, 1920, 1080}, 0, {800, 300, 320, 480}},
  };
  for (const auto& c : cases) {
    const P p = SdlWindow::Place(c.width, c.height, c.usable, c.top);
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " + std::to_string(c.usable.width) +
                 "x" + std::to_string(c.usable.height));
    EXPECT_EQ(p.width, c.expected.width);
    EXPECT_EQ(p.height, c.expected.height);
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
    EXPECT_GE(p.y - c.top, c.usable.y);
  }
}

// The game binary's screenshot option: a PNG of the window's size, and a clean exit.
TEST(AppScreenshot, WritesThePngOfFrameNAndExits) {
  const std::filesystem::path app = std::filesystem::path(QM_BINARY_DIR) / "src/app/quillmoor";
  if (!std::filesystem::exists(app)) GTEST_SKIP() << "the game binary is not built: " << app;
  qmtest::VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << "no virtual display: " << display.why();
  qmtest::TempDir dir;
  const std::string shot = (dir.Path() / "frame.png").string();
  const std::string cmd = "DISPLAY=" + display.name() + " SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 '" +
                          app.string() + "' --screenshot '" + shot + "' --frames 3 --data '" + dir.Path().string() +
                          "' >/dev/null 2>&1";
  int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  auto bytes = ReadFile(shot);
  ASSERT_TRUE(bytes);
  DecodedImage img;
  ASSERT_TRUE(ImageCodec::Decode(std::vector<std::uint8_t>(bytes->begin(), bytes->end()), &img));
  EXPECT_EQ(img.width, 540);
  EXPECT_EQ(img.height, 960);
}

}  // namespace
}  // namespace engine
