#pragma once

#include <cstdint>
#include <vector>

#include "engine/math.h"

namespace engine {
class SdlWindow;
}

namespace qmtest {

// One frame of a real window: drawn, read back and shown (ShotWindow writes it out to look at).
struct WindowCapture {
  std::vector<std::uint32_t> pixels;  // 0xRRGGBBAA, row 0 at the bottom
  int width = 0;
  int height = 0;

  // False when the window could not be read.
  bool Take(engine::SdlWindow& window);
  // The colour at a point of the 1080 x 1920 reference canvas, origin at its centre.
  engine::Color At(float x, float y) const;
};

}  // namespace qmtest
