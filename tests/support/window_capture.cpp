/*
 * Draws a frame, reads its pixels back and looks up colours by canvas position. Take must succeed
 * before At, which indexes the pixels by the size Take stored.
 */
#include "support/window_capture.h"

#include <algorithm>

#include "engine/render/sdl_window.h"
#include "engine/render/texture_2d.h"
#include "engine/ui/canvas_scaler.h"

namespace qmtest {

bool WindowCapture::Take(engine::SdlWindow& window) {
  window.Draw();
  // Read before Present, since a swapped buffer need not keep its contents.
  const bool read = window.ReadPixels(&pixels, &width, &height);
  window.Present();
  return read && width > 0 && height > 0;
}

engine::Color WindowCapture::At(float x, float y) const {
  // The canvas is fitted inside the window by the smaller ratio, centred.
  const engine::Rect area =
      engine::CanvasScaler::FittedArea(engine::Vector2(static_cast<float>(width), static_cast<float>(height)));
  const float scale = area.width / 1080.0f;
  // In a 540 x 960 window the scale is 0.5, so (0, 0) reads column 270, row 480.
  const int col = std::clamp(static_cast<int>(area.xMin() + (x + 540.0f) * scale), 0, width - 1);
  const int row = std::clamp(static_cast<int>(area.yMin() + (y + 960.0f) * scale), 0, height - 1);
  return engine::UnpackColor(pixels[static_cast<std::size_t>(row) * width + col]);
}

}  // namespace qmtest
