#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math.h"

struct SDL_Renderer;
struct SDL_Surface;

namespace engine {

class SdlPainter;

// A picture in memory drawn by SDL's software renderer: what cameras render into textures with, and
// what benchmarks and tests draw canvases with when there is no window. Needs no display.
class SdlOffscreen {
 public:
  SdlOffscreen();
  ~SdlOffscreen();
  SdlOffscreen(const SdlOffscreen&) = delete;
  SdlOffscreen& operator=(const SdlOffscreen&) = delete;

  // Makes (or keeps, when the size is unchanged) a picture of that size; false with a log line when
  // the renderer cannot start.
  bool Resize(int width, int height);
  int width() const;
  int height() const;
  // Valid after a successful Resize.
  SdlPainter& painter() { return *painter_; }
  // A whole frame as the window would draw it.
  void DrawFrame(Color clearColor);
  // A frame of `screenArea` of the screen alone (screen pixels, y up) stretched over the picture.
  void DrawFrame(Color clearColor, const Rect& screenArea);
  // 0xRRGGBBAA, row 0 at the bottom.
  std::vector<std::uint32_t> ReadPixels() const;
  void WritePixels(const std::vector<std::uint32_t>& rgba);

 private:
  void Release();
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::unique_ptr<SdlPainter> painter_;
};

}  // namespace engine
