/*
 * Runs the game window on a virtual display shared by the process, captures frames from it and
 * writes them as PNGs. The constructor points DISPLAY at that display, opens the window and
 * installs the drawing backend; the destructor takes these down again. A step that fails leaves
 * window_ null, which Take and the destructor test first. The free functions judge a captured
 * frame or put a picture behind the scene.
 */
#include "support/shot_window.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unordered_map>

#include "engine/game_object.h"
#include "engine/render/graphics.h"
#include "engine/render/image_codec.h"
#include "engine/render/sdl_graphics_backend.h"
#include "engine/render/sdl_window.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/screen.h"

// The display and message-bus libraries keep a few allocations for the life of the process; every
// program with a window test links this.
extern "C" const char* __lsan_default_suppressions() {
  // LeakSanitizer calls this hook by name and ignores leaks whose stack matches one of the "leak:"
  // patterns, one per line.
  return "leak:libdbus-1.so\nleak:libX11.so\nleak:libxcb.so\nleak:libGLX\nleak:libEGL\nleak:libgallium\n"
         "leak:libLLVM\nleak:swrast_dri\nleak:libGL.so\n";
}

namespace qmtest {

namespace {

// Built on the first call and kept until the process exits, so a program that never asks starts no
// display.
VirtualDisplay& SharedDisplay() {
  static VirtualDisplay display;
  return display;
}

}  // namespace

ShotWindow::ShotWindow(std::string folder, std::function<void()> settle)
    : folder_(std::move(folder)), settle_(std::move(settle)) {
  VirtualDisplay& display = SharedDisplay();
  if (!display.ok()) {
    why_ = display.why();
    return;
  }
  // Has to come before Open, which finds its display through DISPLAY.
  env_ = std::make_unique<ScopedDisplayEnv>(display.name());
  // Read before Open changes the screen's size, so the destructor can put the old one back.
  screenWidth_ = engine::Screen::width();
  screenHeight_ = engine::Screen::height();
  window_ = engine::SdlWindow::Open(engine::SdlWindow::Options{}, &why_);
  if (!window_) return;
  engine::Graphics::SetBackend(std::make_unique<engine::SdlGraphicsBackend>());
  std::error_code ignored;  // a folder that cannot be made fails the first Take
  if (!folder_.empty()) std::filesystem::create_directories(folder_, ignored);
}

ShotWindow::~ShotWindow() {
  if (!window_) return;
  // Torn down as the game does on quit: the drawing backend first, then the window.
  engine::Graphics::SetBackend(nullptr);
  // Closed here while env_ is still alive: members go after this body, so DISPLAY is restored
  // last.
  window_.reset();
  // The window sized the screen to itself.
  engine::Screen::SetSize(screenWidth_, screenHeight_);
}

bool ShotWindow::hasDisplay() const { return SharedDisplay().ok(); }

bool ShotWindow::Take(const std::string& name, WindowCapture& shot) {
  // No test failure is added here, unlike below; callers check ok() first.
  if (!window_) return false;
  window_->PollEvents();
  if (settle_) settle_();
  if (!shot.Take(*window_)) {
    ADD_FAILURE() << name << ": the window could not be read";
    return false;
  }
  if (folder_.empty()) return true;
  const std::string path = (std::filesystem::path(folder_) / (name + ".png")).string();
  if (!engine::ImageCodec::WritePng(path, shot.width, shot.height, shot.pixels)) {
    ADD_FAILURE() << name << ": could not write " << path;
    return false;
  }
  return true;
}

bool ShotWindow::Take(const std::string& name) {
  WindowCapture shot;
  return Take(name, shot);
}

std::string ShotWindow::FolderFromEnv(const char* variable) {
  const char* value = std::getenv(variable);
  // getenv gives null for an unset variable, and a std::string must not be built from null.
  return value ? value : "";
}

std::string ShotWindow::ShotsFolder(const std::string& name) {
  const std::string base = FolderFromEnv("QM_SHOTS_DIR");
  return ((base.empty() ? std::filesystem::path(QM_BINARY_DIR) / "shots" : std::filesystem::path(base)) / name)
      .string();
}

bool ColorsNear(engine::Color a, engine::Color b, float tolerance) {
  // Each channel is compared by itself and alpha is left out: at 0.08, reds of 0.40 and 0.47
  // agree, 0.40 and 0.50 do not.
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

::testing::AssertionResult LooksDrawn(const WindowCapture& shot, std::size_t minColours) {
  if (shot.pixels.empty()) return ::testing::AssertionFailure() << "no frame";
  std::unordered_map<std::uint32_t, std::size_t> colours;
  // Setting the low byte to 255 makes pixels that differ only there count as one colour.
  for (std::uint32_t p : shot.pixels) ++colours[p | 0xFFu];
  std::size_t most = 0;
  for (const auto& [colour, count] : colours) most = std::max(most, count);
  if (colours.size() < minColours) {
    return ::testing::AssertionFailure() << "blank: " << colours.size() << " colours, fewer than " << minColours;
  }
  // Of 1000 pixels, 900 of one colour fail and 899 pass.
  if (static_cast<double>(most) >= 0.9 * static_cast<double>(shot.pixels.size())) {
    return ::testing::AssertionFailure() << "nearly one colour";
  }
  return ::testing::AssertionSuccess();
}

engine::Image* BackdropPicture(const std::string& resource, engine::Color fallback) {
  engine::GameObject* canvas = engine::Canvas::CreateCanvasObject("Backdrop", -100);
  auto* go = engine::GameObject::CreateWith<engine::RectTransform>("Picture", canvas->transform());
  auto* rt = go->transformAs<engine::RectTransform>();
  // Anchors at opposite corners with no size delta keep the picture as large as its canvas,
  // whatever the window's size.
  rt->SetAnchors({0, 0}, {1, 1});
  rt->SetSizeDelta({0, 0});
  auto* image = go->AddComponent<engine::Image>();
  auto sprite = engine::ImageCodec::LoadSprite(
      (std::filesystem::path(QM_ASSETS_DIR) / "Backgrounds" / (resource + ".png")).string());
  if (sprite) {
    image->SetSprite(sprite);
  } else {
    image->SetColor(fallback);
  }
  return image;
}

}  // namespace qmtest
