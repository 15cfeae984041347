#include "engine/render/sdl_window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/image_codec.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/sprite.h"
#include "engine/storage.h"
#include "render_test_scene.h"
#include "support/scene_fixture.h"
#include "support/temp_dir.h"
#include "support/virtual_display.h"
#include "support/x11_peer.h"
#include "support/ui_driver.h"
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

// In a window of another shape the world behind the canvases goes on past the fitted canvas as one
// picture: its pixels at the canvas's edge drawn on to the window's edge (copies of the view put a
// second sun beside the first, mirrored ones hung the ground upside down over the sky), and nothing
// of a canvas shows there, even what reaches past the canvas's edge, but a canvas that fills the
// window (the dialogs' shade) dims it too. The bars are no flat fill over all that.
TEST_F(SdlWindowTest, BesideTheCanvasTheWorldGoesOnAsItsEdgeAndOnlyAWindowShadeCoversIt) {
  qmtest::VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << "no virtual display: " << display.why();
  qmtest::ScopedDisplayEnv env(display.name());
  std::string error;
  auto window = SdlWindow::Open(SdlWindow::Options{}, &error);
  ASSERT_TRUE(window) << error;
  window->SetClearColor(Color(0.2f, 0.6f, 0.3f, 1.0f));
  // The world, exactly the canvas's size: red on its left half, blue on its right, and a top eighth
  // of yellow over cyan.
  const Color red(1, 0, 0, 1), blue(0, 0, 1, 1), yellow(1, 1, 0, 1), cyan(0, 1, 1, 1), green(0, 1, 0, 1);
  GameObject* cameraGo = GameObject::Create("Camera");
  Camera* camera = cameraGo->AddComponent<Camera>();
  camera->SetOrthographicSize(960);
  camera->SetBackgroundColor(Color::Black());
  GameObject* world = GameObject::Create("World");
  auto* sprite = world->AddComponent<SpriteRenderer>();
  std::vector<std::uint32_t> pixels;
  for (int row = 0; row < 8; ++row) {
    pixels.push_back(PackColor(row == 7 ? yellow : red));
    pixels.push_back(PackColor(row == 7 ? cyan : blue));
  }
  sprite->SetSprite(Sprite::FromPixels("halves", 2, 8, std::move(pixels)));
  world->transform()->SetLocalScale({1080.0f / 0.02f, 1920.0f / 0.08f, 1.0f});
  // A canvas image three canvases wide: only its part on the canvas shows.
  GameObject* root = Canvas::CreateCanvasObject("Root", 0);
  auto* wide = GameObject::CreateWith<RectTransform>("Wide", root->transform());
  wide->transformAs<RectTransform>()->SetSizeDelta({3240, 200});
  wide->AddComponent<Image>()->SetColor(green);
  // The shade over everything, off until the end.
  GameObject* shadeGo = Canvas::CreateCanvasObject("Shade", 10, root->transform());
  shadeGo->GetComponent<Canvas>()->SetFillsWindow(true);
  auto* shadeRect = shadeGo->transformAs<RectTransform>();
  shadeRect->SetAnchors({0, 0}, {1, 1});
  shadeRect->SetSizeDelta({0, 0});
  shadeGo->AddComponent<Image>()->SetColor(Color(0, 0, 0, 0.5f));
  shadeGo->SetActive(false);

  const struct { int width, height; } shapes[] = {{1000, 600}, {400, 960}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(std::to_string(shape.width) + "x" + std::to_string(shape.height));
    window->Resize(shape.width, shape.height);
    std::vector<std::uint32_t> px;
    int w = 0, h = 0;
    auto draw = [&] {
      // The display takes the new size in its own time: frames go by until one has been drawn at it,
      // and then one laid out after it too.
      const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      for (int framesAtSize = 0; framesAtSize < 2;) {
        ASSERT_LT(std::chrono::steady_clock::now(), guard) << "the window never took the size, at " << w << "x" << h;
        window->PollEvents();
        Step();
        window->Draw();
        ASSERT_TRUE(window->ReadPixels(&px, &w, &h));
        window->Present();
        framesAtSize = w == shape.width && h == shape.height ? framesAtSize + 1 : 0;
        if (framesAtSize == 0) window->WaitEvents(10);
      }
    };
    ASSERT_NO_FATAL_FAILURE(draw());
    ASSERT_EQ(w, shape.width);
    auto at = [&](float x, float y) {
      return UnpackColor(px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)]);
    };
    const Rect area = CanvasScaler::FittedArea(Vector2(static_cast<float>(w), static_cast<float>(h)));
    const float quarter = area.width / 4, midY = area.yMin() + area.height * 0.3f;
    // On the canvas: the world as it is, the wide image across it.
    EXPECT_TRUE(SmallCanvas::Near(at(area.xMin() + quarter, midY), red));
    EXPECT_TRUE(SmallCanvas::Near(at(area.xMax() - quarter, midY), blue));
    EXPECT_TRUE(SmallCanvas::Near(at(area.center().x, area.center().y), green));
    // Each point beside or above the canvas shows the world's colour at the nearest canvas edge.
    std::vector<Vector2> besides;
    if (area.xMin() >= 8) {
      for (float x : {2.0f, area.xMin() / 2, area.xMin() - 4, area.xMax() + 4, (area.xMax() + w) / 2, w - 2.0f}) {
        for (float y : {midY, area.center().y, area.yMax() - 4}) besides.emplace_back(x, y);
      }
    } else {
      for (float y : {2.0f, area.yMin() / 2, area.yMin() - 4, area.yMax() + 4, (area.yMax() + h) / 2, h - 2.0f}) {
        for (float x : {area.xMin() + quarter, area.xMax() - quarter}) besides.emplace_back(x, y);
      }
    }
    auto edgeColour = [&](Vector2 p) {
      const bool left = p.x < area.center().x;
      const bool top = std::clamp(p.y, area.yMin(), area.yMax() - 1) >= area.yMin() + area.height * 7 / 8;
      return top ? (left ? yellow : cyan) : (left ? red : blue);
    };
    for (const Vector2& p : besides) {
      EXPECT_TRUE(SmallCanvas::Near(at(p.x, p.y), edgeColour(p))) << "at " << p.x << "," << p.y;
    }

    // The window's shade dims the canvas and the world beside it alike.
    shadeGo->SetActive(true);
    ASSERT_NO_FATAL_FAILURE(draw());
    EXPECT_TRUE(SmallCanvas::Near(at(area.center().x, area.center().y), green * Color(0.5f, 0.5f, 0.5f, 1)));
    for (const Vector2& p : besides) {
      EXPECT_TRUE(SmallCanvas::Near(at(p.x, p.y), edgeColour(p) * Color(0.5f, 0.5f, 0.5f, 1))) << "at " << p.x << ","
                                                                                               << p.y << " shaded";
    }
    shadeGo->SetActive(false);
  }
}

// The window stops shrinking at its minimum, where the canvas is fitted no smaller than the scale
// at which every screen still reads; the window manager is told that minimum, and a window made
// smaller from outside still lays the canvas out at the minimum's scale (its edges cut).
TEST_F(SdlWindowTest, TheWindowStopsAtItsMinimumWhereTheCanvasStillReads) {
  qmtest::VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << "no virtual display: " << display.why();
  qmtest::ScopedDisplayEnv env(display.name());
  std::string error;
  auto window = SdlWindow::Open(SdlWindow::Options{}, &error);
  ASSERT_TRUE(window) << error;
  const struct { int width, height; } asked[] = {{200, 200}, {1000, 300}, {300, 1000}, {1000, 600}};
  for (const auto& size : asked) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    window->Resize(size.width, size.height);
    window->PollEvents();
    EXPECT_GE(window->metrics().windowWidth, SdlWindow::kMinWidth);
    EXPECT_GE(window->metrics().windowHeight, SdlWindow::kMinHeight);
    const Rect area =
        CanvasScaler::FittedArea(Vector2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())));
    EXPECT_GE(area.height / CanvasScaler::kDefaultReference.y, SdlWindow::kMinCanvasScale - 1e-4f);
  }
  EXPECT_EQ(Screen::width(), 1000);  // the last one is allowed as asked
  EXPECT_EQ(Screen::height(), 600);

  qmtest::X11Peer peer(window->sdlWindow());
  if (!peer.ok()) GTEST_SKIP() << "the window is not an X11 one";
  EXPECT_EQ(peer.MinimumSize(), (std::pair<long, long>{SdlWindow::kMinWidth, SdlWindow::kMinHeight}));

  GameObject* root = Canvas::CreateCanvasObject("Root", 0);
  peer.Resize(300, 300);
  for (int i = 0; i < 500 && Screen::width() != 300; ++i) window->WaitEvents(20);
  ASSERT_EQ(Screen::width(), 300);
  ASSERT_EQ(Screen::height(), 300);
  const Rect area = CanvasScaler::FittedScreenArea();
  EXPECT_NEAR(area.height, CanvasScaler::kDefaultReference.y * SdlWindow::kMinCanvasScale, 0.5f);
  EXPECT_NEAR(area.center().x, 150.0f, 0.5f);
  EXPECT_NEAR(area.center().y, 150.0f, 0.5f);
  EXPECT_NEAR(root->GetComponent<Canvas>()->scaleFactor(), SdlWindow::kMinCanvasScale, 1e-4f);
}

// The wheel turned over a list in the real window moves it by notches, as the pointer's place says;
// over the window beside the list it moves nothing.
TEST_F(SdlWindowTest, TheWheelOverAListInTheWindowMovesIt) {
  qmtest::VirtualDisplay display;
  if (!display.ok()) GTEST_SKIP() << "no virtual display: " << display.why();
  qmtest::ScopedDisplayEnv env(display.name());
  std::string error;
  auto window = SdlWindow::Open(SdlWindow::Options{}, &error);
  ASSERT_TRUE(window) << error;
  window->Resize(540, 960);
  window->PollEvents();
  qmtest::X11Peer peer(window->sdlWindow());
  if (!peer.ok()) GTEST_SKIP() << "the window is not an X11 one";

  GameObject* root = Canvas::CreateCanvasObject("Root", 0);
  Image* view = qmtest::MakeImage("View", root->transform(), {400, 400}, {0, 300});
  view->gameObject()->AddComponent<RectMask2D>();
  RectTransform* content = qmtest::MakeRect("Content", view->transform(), {400, 1000});
  content->SetAnchors({0.5f, 1}, {0.5f, 1});
  content->SetPivot({0.5f, 1});
  content->SetAnchoredPosition({0, 0});
  auto* scroll = view->gameObject()->AddComponent<ScrollRect>();
  scroll->SetContent(content);
  scroll->SetHorizontal(false);
  Step();
  // Canvas point to the window's own coordinates, origin top-left.
  auto at = [&](Vector2 canvas) {
    const Vector2 screen = qmtest::UIDriver::CanvasToScreen(canvas);
    const WindowMetrics& m = window->metrics();
    return std::pair<int, int>{static_cast<int>(screen.x * m.windowWidth / m.drawableWidth),
                               static_cast<int>((m.drawableHeight - screen.y) * m.windowHeight / m.drawableHeight)};
  };
  auto turn = [&](Vector2 canvas, int notches) {
    const auto [x, y] = at(canvas);
    peer.Wheel(x, y, notches);
    for (int i = 0; i < 20; ++i) {
      window->WaitEvents(10);
      Step();
    }
  };
  turn({0, 300}, -2);
  EXPECT_NEAR(content->anchoredPosition().y, 2 * scroll->scrollSensitivity(), 1e-3);
  turn({0, -500}, -2);
  EXPECT_NEAR(content->anchoredPosition().y, 2 * scroll->scrollSensitivity(), 1e-3) << "beside the list";
  turn({100, 400}, 1);
  EXPECT_NEAR(content->anchoredPosition().y, scroll->scrollSensitivity(), 1e-3);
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
      {1000, 600, {0, 0, 800, 1000}, 0, {0, 200, 800, 600}},
      {200, 200, {0, 0, 1920, 1080}, 0, {791, 240, 338, 600}},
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
