#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/render/window_events.h"
#include "engine/ui/canvas_scaler.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {

class SdlPainter;

// The desktop window the game plays in: a resizable portrait window whose drawable size is the
// engine's screen, a hardware renderer with vsync when there is one and the software renderer
// otherwise. Closing the window asks the engine to quit; minimising it or losing focus pauses the
// application, restoring it resumes.
class SdlWindow {
 public:
  struct Options {
    std::string title = "Quillmoor";
    int width = 540;
    int height = 960;
    bool vsync = true;
    bool software = false;  // force the software renderer
    bool hidden = false;    // tests: a window nobody sees
  };

  static constexpr float kMinCanvasScale = CanvasScaler::kMinFitScale;
  // The smallest window the game lets a player drag it to, told to the window manager: any window at
  // least this wide and this tall fits the canvas at kMinCanvasScale or more (1000 x 600 is allowed,
  // a window of 600 rows).
  static constexpr int kMinWidth = static_cast<int>(CanvasScaler::kDefaultReference.x * kMinCanvasScale + 0.999f);
  static constexpr int kMinHeight = static_cast<int>(CanvasScaler::kDefaultReference.y * kMinCanvasScale + 0.999f);

  // nullptr and an error text when no display can be opened. The window opens inside the display's
  // usable area (no part under a panel or above the top edge), shrunk to fit it keeping its shape.
  static std::unique_ptr<SdlWindow> Open(const Options& options, std::string* error = nullptr);

  // Where a window of `width` x `height` goes inside `usable` (desktop pixels, y down) whose
  // title bar is `decorationTop` pixels tall: shrunk keeping its shape until it and its title bar
  // fit, never below the minimum size, and centred.
  struct Placement {
    int x = 0, y = 0, width = 0, height = 0;
  };
  static Placement Place(int width, int height, const Placement& usable, int decorationTop);

  // Resizes the window (tests that draw one look at several sizes), never below the minimum size;
  // the screen follows at once.
  void Resize(int width, int height);
  ~SdlWindow();
  // Closes the display connection once no window is left (the app, at exit).
  static void ShutDown();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Feeds every pending event to the engine.
  void PollEvents();
  // Waits up to `ms` milliseconds for an event (while paused in the background), then polls.
  void WaitEvents(int ms);
  // Draws the frame into the back buffer and lowers the redraw mark. Outside the fitted canvas (the
  // letter- or pillar-box) the world behind the canvases goes on (SdlPainter::DrawFrame); where
  // there is none, the clear colour shows.
  void Draw();
  // Whether anything shown changed since the last Draw (the engine's redraw mark).
  static bool NeedsDraw();
  // Draws and presents when NeedsDraw; false when the frame was left as it was.
  bool DrawIfNeeded();
  // Shows what Draw drew.
  void Present();
  // The back buffer's pixels (0xRRGGBBAA, row 0 at the bottom); call after Draw, before Present.
  bool ReadPixels(std::vector<std::uint32_t>* rgba, int* width, int* height) const;
  bool SaveScreenshot(const std::string& path) const;

  const WindowMetrics& metrics() const { return metrics_; }
  bool vsync() const { return vsync_; }
  bool software() const { return software_; }
  const std::string& rendererName() const { return rendererName_; }
  Color clearColor() const { return clearColor_; }
  void SetClearColor(Color c) { clearColor_ = c; }
  int lastDrawCalls() const;
  SdlPainter& painter() { return *painter_; }
  // The video library's window, for tests that speak to the window manager about it.
  SDL_Window* sdlWindow() const { return window_; }

 private:
  SdlWindow() = default;
  void RefreshMetrics();
  void Handle(const union SDL_Event& event);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlPainter> painter_;
  WindowMetrics metrics_;
  bool vsync_ = false;
  bool software_ = false;
  std::string rendererName_;
  Color clearColor_ = Color(0.08f, 0.09f, 0.12f, 1.0f);
};

}  // namespace engine
