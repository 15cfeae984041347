/*
 * Opens one SDL window with a renderer and a painter, keeps the engine's screen size equal to the
 * renderer's output, and turns SDL events into engine calls. Open builds the three in the order
 * window, renderer, painter, and the destructor takes them down in reverse. PollEvents and
 * WaitEvents pass what they get to Handle, which raises the redraw mark for window events.
 * DrawIfNeeded tests that mark, and Draw lowers it before painting. RefreshMetrics writes
 * metrics_, and drawing, event translation and reading back all work from it.
 */
#include "engine/render/sdl_window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/render/image_codec.h"
#include "engine/render/redraw.h"
#include "engine/render/sdl_painter.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/screen.h"

namespace engine {

namespace {
constexpr const char* kTag = "Window";
}

std::unique_ptr<SdlWindow> SdlWindow::Open(const Options& options, std::string* error) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<SdlWindow> {
    if (error) *error = why;
    return nullptr;
  };
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail(std::string("no display: ") + SDL_GetError());
  // From here on an early return destroys the half-built object. The destructor copes with that
  // because window_ and renderer_ start as null and are tested before they are destroyed.
  std::unique_ptr<SdlWindow> w(new SdlWindow());
  Uint32 flags =
      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  // A tall window on a short display would open with its top (title bar included) off the screen:
  // it is placed inside the usable area before it opens, and again once its title bar is known.
  SDL_Rect bounds{};
  // Without usable bounds the requested size is kept and SDL centres the window itself.
  const bool haveBounds = SDL_GetDisplayUsableBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0;
  const Placement usable{bounds.x, bounds.y, bounds.w, bounds.h};
  Placement place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width, options.height};
  if (haveBounds) place = Place(options.width, options.height, usable, 0);
  w->window_ = SDL_CreateWindow(options.title.c_str(), place.x, place.y, place.width, place.height, flags);
  if (!w->window_) {
    std::string why = std::string("window could not open: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return fail(why);
  }
  // The height of the title bar can only be asked of a window that exists, hence the second
  // placement. Where the platform cannot tell, the first one stands.
  int top = 0;
  if (haveBounds && SDL_GetWindowBordersSize(w->window_, &top, nullptr, nullptr, nullptr) == 0 && top > 0) {
    const Placement framed = Place(options.width, options.height, usable, top);
    if (framed.width != place.width || framed.height != place.height)
      SDL_SetWindowSize(w->window_, framed.width, framed.height);
    if (framed.x != place.x || framed.y != place.y) SDL_SetWindowPosition(w->window_, framed.x, framed.y);
  }
  if (!options.software) {
    Uint32 rflags = SDL_RENDERER_ACCELERATED | (options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, rflags);
  }
  // Serves both cases: software was asked for and nothing was tried yet, or the accelerated
  // renderer could not be made.
  if (!w->renderer_) w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE);
  if (!w->renderer_) return fail(std::string("no renderer: ") + SDL_GetError());
  // NOTE: making the renderer remakes the native window, which drops its size hints: the minimum is
  // set after it, or the window manager never hears of it.
  SDL_SetWindowMinimumSize(w->window_, kMinWidth, kMinHeight);
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(w->renderer_, &info);
  w->rendererName_ = info.name ? info.name : "";
  // Read back from the renderer, not copied from the options: the fallback may have been taken,
  // and vsync may not have been granted.
  w->software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  w->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
  w->painter_ = std::make_unique<SdlPainter>(w->renderer_);
  w->painter_->SetShrinkPictures(true);
  w->RefreshMetrics();
  Log::Info(kTag, "Window " + std::to_string(w->metrics_.drawableWidth) + "x" +
                      std::to_string(w->metrics_.drawableHeight) + " on the " + w->rendererName_ + " renderer" +
                      (w->vsync_ ? " with vsync" : ""));
  return w;
}

SdlWindow::~SdlWindow() {
  // The painter goes first because its textures belong to the renderer. Left to the member's own
  // destruction, it would go only after the renderer was destroyed.
  painter_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  // The video subsystem stays up until ShutDown: quitting it unloads the display libraries, and the
  // next window in this process would load them again.
}

// A 540 x 960 window in a usable area of 1920 x 748 at (0, 0) with a title bar of 28 has 720 rows
// of room. The factor is 720 / 960 = 0.75, so it becomes 405 x 720 at (757, 28), provided the
// minimum size is no larger.
SdlWindow::Placement SdlWindow::Place(int width, int height, const Placement& usable, int decorationTop) {
  Placement p{0, 0, std::max(width, 1), std::max(height, 1)};
  const int roomW = std::max(usable.width, kMinWidth);
  const int roomH = std::max(usable.height - std::max(decorationTop, 0), kMinHeight);
  if (p.width > roomW || p.height > roomH) {
    // The smaller of the two factors is applied to both sides, which keeps the shape and makes the
    // tighter direction fit.
    const double k = std::min(static_cast<double>(roomW) / p.width, static_cast<double>(roomH) / p.height);
    p.width = static_cast<int>(std::lround(p.width * k));
    p.height = static_cast<int>(std::lround(p.height * k));
  }
  // The minimum comes after the shrinking and wins over it, so on a very small display the shape
  // can change and the window can be larger than the usable area.
  p.width = std::max(p.width, kMinWidth);
  p.height = std::max(p.height, kMinHeight);
  p.x = usable.x + (usable.width - p.width) / 2;
  // Half of the rows left over go above the window. With none left this is 0, so a window that is
  // too tall keeps its title bar in view and runs off the bottom.
  const int below = std::max(0, usable.height - decorationTop - p.height) / 2;
  p.y = usable.y + std::max(decorationTop, 0) + below;
  return p;
}

void SdlWindow::Resize(int width, int height) {
  SDL_SetWindowSize(window_, std::max(width, kMinWidth), std::max(height, kMinHeight));
  // The resize event is only handled at the next poll; reading the sizes here lets code that draws
  // straight away see the new screen.
  RefreshMetrics();
  Redraw::Request();
}

void SdlWindow::ShutDown() { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }

void SdlWindow::RefreshMetrics() {
  SDL_GetWindowSize(window_, &metrics_.windowWidth, &metrics_.windowHeight);
  // The output is counted in pixels and the window in desktop units, which differ on high-density
  // displays. If the output size cannot be had, the two are taken as equal.
  if (SDL_GetRendererOutputSize(renderer_, &metrics_.drawableWidth, &metrics_.drawableHeight) != 0) {
    metrics_.drawableWidth = metrics_.windowWidth;
    metrics_.drawableHeight = metrics_.windowHeight;
  }
  // A zero size is kept in metrics_ but not passed on, so the screen holds its last usable size.
  // An unchanged size is not announced again.
  if (metrics_.drawableWidth > 0 && metrics_.drawableHeight > 0 &&
      (Screen::width() != metrics_.drawableWidth || Screen::height() != metrics_.drawableHeight)) {
    Screen::SetSize(metrics_.drawableWidth, metrics_.drawableHeight);
  }
}

void SdlWindow::Handle(const SDL_Event& event) {
  // Shown, exposed, resized, restored: the window manager may have thrown the picture away.
  if (event.type == SDL_WINDOWEVENT) Redraw::Request();
  // Translation works with the metrics from before this event; a resize refreshes them only
  // afterwards.
  switch (WindowEvents::Translate(event, metrics_)) {
    case WindowAction::Quit: Engine::Get().Quit(); break;
    case WindowAction::Resized: RefreshMetrics(); break;
    case WindowAction::Pause: Engine::Get().SetPaused(true); break;
    case WindowAction::Resume: Engine::Get().SetPaused(false); break;
    case WindowAction::None: break;
  }
}

void SdlWindow::PollEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) Handle(e);
}

void SdlWindow::WaitEvents(int ms) {
  SDL_Event e;
  // A timeout brings no event to handle. The poll that follows takes whatever else has queued up,
  // so one wait does not leave a backlog.
  if (SDL_WaitEventTimeout(&e, ms)) Handle(e);
  PollEvents();
}

void SdlWindow::Draw() {
  // Lowered before painting, so that a request made while the frame is being drawn survives and
  // brings another frame.
  Redraw::Clear();
  painter_->DrawFrame(metrics_.drawableWidth, metrics_.drawableHeight, clearColor_);
}

bool SdlWindow::NeedsDraw() { return Redraw::pending(); }

bool SdlWindow::DrawIfNeeded() {
  if (!NeedsDraw()) return false;
  Draw();
  Present();
  return true;
}

void SdlWindow::Present() { SDL_RenderPresent(renderer_); }

int SdlWindow::lastDrawCalls() const { return painter_->drawCalls(); }

bool SdlWindow::ReadPixels(std::vector<std::uint32_t>* rgba, int* width, int* height) const {
  int w = metrics_.drawableWidth, h = metrics_.drawableHeight;
  std::vector<std::uint32_t> top(static_cast<std::size_t>(w) * h);
  // The row pitch is in bytes, four to a pixel. On failure the caller's outputs are left
  // untouched.
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA8888, top.data(), w * 4) != 0) {
    Log::Error(kTag, std::string("Frame could not be read back: ") + SDL_GetError());
    return false;
  }
  rgba->resize(top.size());
  // SDL gives the top row first and callers expect the bottom row first, so the rows are turned
  // over: with h = 960, row 0 lands in row 959.
  for (int y = 0; y < h; ++y) {
    std::copy_n(top.begin() + static_cast<std::ptrdiff_t>(y * w), w,
                rgba->begin() + static_cast<std::ptrdiff_t>((h - 1 - y) * w));
  }
  *width = w;
  *height = h;
  return true;
}

bool SdlWindow::SaveScreenshot(const std::string& path) const {
  std::vector<std::uint32_t> pixels;
  int w = 0, h = 0;
  if (!ReadPixels(&pixels, &w, &h)) return false;
  return ImageCodec::WritePng(path, w, h, pixels);
}

}  // namespace engine
