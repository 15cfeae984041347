#pragma once

#include <SDL2/SDL.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/sdl_painter.h"
#include "engine/render/sdl_window.h"
#include "engine/ui/screen.h"
#include "support/virtual_display.h"

namespace qmbench {

// The game's window on the benchmark's virtual display, 540 x 960 unless told, without vsync (the
// frame's own cost, not the wait for the display). There SDL draws through GL on Mesa's software
// rasteriser, whose threads count in the process's CPU.
class BenchWindow {
 public:
  explicit BenchWindow(int width = 540, int height = 960) {
    if (!display_.ok()) {
      why_ = "no virtual display: " + display_.why();
      return;
    }
    env_ = std::make_unique<qmtest::ScopedDisplayEnv>(display_.name());
    engine::SdlWindow::Options options;
    options.vsync = false;
    options.width = width;
    options.height = height;
    window_ = engine::SdlWindow::Open(options, &why_);
  }
  ~BenchWindow() {
    window_.reset();
    engine::SdlWindow::ShutDown();  // before the display goes: the next run opens another
    engine::Screen::SetSize(1080, 1920);
  }
  BenchWindow(const BenchWindow&) = delete;
  BenchWindow& operator=(const BenchWindow&) = delete;

  bool ok() const { return window_ != nullptr; }
  const std::string& why() const { return why_; }
  engine::SdlWindow& window() { return *window_; }

 private:
  qmtest::VirtualDisplay display_;
  std::unique_ptr<qmtest::ScopedDisplayEnv> env_;
  std::unique_ptr<engine::SdlWindow> window_;
  std::string why_;
};

// The window a frame benchmark's shape argument names: 0 the canvas's own shape, 1 a window wider
// than the canvas (bars beside it), 2 one taller than it (bars above and below).
inline BenchWindow* OpenShaped(std::unique_ptr<BenchWindow>& holder, long shape) {
  if (shape == 1) {
    holder = std::make_unique<BenchWindow>(1000, 600);
  } else if (shape == 2) {
    holder = std::make_unique<BenchWindow>(400, 960);
  } else {
    holder = std::make_unique<BenchWindow>();
  }
  return holder.get();
}

// "opengl 1000x600": the renderer and the shape a run was measured in.
inline std::string WindowLabel(const engine::SdlWindow& window) {
  return window.rendererName() + " " + std::to_string(window.metrics().drawableWidth) + "x" +
         std::to_string(window.metrics().drawableHeight);
}

// A frame's graphics drawn again with nothing but SDL calls: clear, then for each graphic (and
// texture) its clip and one SDL_RenderGeometry, as a plain SDL program draws each sprite or label
// with a call of its own. The baseline for the same quads.
inline void ReplayBare(SDL_Renderer* renderer, const std::vector<engine::SdlPainter::DrawnBatch>& frame) {
  SDL_RenderSetClipRect(renderer, nullptr);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  for (const auto& b : frame) {
    SDL_RenderSetClipRect(renderer, b.clip ? &*b.clip : nullptr);
    SDL_RenderGeometry(renderer, b.texture, b.vertices.data(), static_cast<int>(b.vertices.size()), b.indices.data(),
                       static_cast<int>(b.indices.size()));
  }
  SDL_RenderSetClipRect(renderer, nullptr);
}

// The graphics of one whole window frame as our painter draws it now.
inline std::vector<engine::SdlPainter::DrawnBatch> RecordFrame(engine::SdlWindow& window) {
  std::vector<engine::SdlPainter::DrawnBatch> frame;
  window.painter().RecordDraws(&frame);
  window.Draw();
  window.painter().RecordDraws(nullptr);
  return frame;
}

// The area of every triangle of a frame over the output's area: how many times the rasteriser
// fills the whole window (clips and transparent texels not taken off).
inline double Overdraw(const std::vector<engine::SdlPainter::DrawnBatch>& frame, int width, int height) {
  double area = 0;
  for (const auto& b : frame) {
    for (std::size_t i = 0; i + 2 < b.indices.size(); i += 3) {
      const SDL_FPoint p = b.vertices[b.indices[i]].position, q = b.vertices[b.indices[i + 1]].position,
                       r = b.vertices[b.indices[i + 2]].position;
      area += std::abs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5;
    }
  }
  return width > 0 && height > 0 ? area / (static_cast<double>(width) * height) : 0.0;
}

// Bare frames in the window, each polled, replayed and presented, for the benchmark's loop.
template <class State>
void RunBareFrames(State& state, engine::SdlWindow& window, const std::vector<engine::SdlPainter::DrawnBatch>& frame) {
  SDL_Renderer* renderer = window.painter().renderer();
  for (auto _ : state) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    ReplayBare(renderer, frame);
    SDL_RenderPresent(renderer);
  }
  state.counters["drawCalls"] = static_cast<double>(frame.size());
  state.counters["overdraw"] = Overdraw(frame, window.metrics().drawableWidth, window.metrics().drawableHeight);
  state.SetLabel(WindowLabel(window));
}

}  // namespace qmbench
