#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

class Sprite;

// A picture in memory: pixels read back from a render texture, decoded from a file or set by code.
// Headless pictures made from render textures keep only their size: their pixels stay empty until
// something writes them.
class Texture2D {
 public:
  Texture2D(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool hasPixels() const { return !pixels_.empty(); }
  // 0xRRGGBBAA, row 0 at the bottom; empty while the picture holds only its size.
  const std::vector<std::uint32_t>& pixels() const { return pixels_; }
  // Clear (0, 0, 0, 0) outside the picture or while it has no pixels.
  Color GetPixel(int x, int y) const;
  void SetPixel(int x, int y, Color c);
  // Ignored (with a log line) unless it holds width x height pixels.
  void SetPixels32(std::vector<std::uint32_t> rgba);

  // Copies `source` (pixels of the active render texture, origin bottom-left) to (destX, destY).
  // Without an active texture, or one without pixels, only the size stays: nothing is copied.
  void ReadPixels(const Rect& source, int destX, int destY);
  // Hands the pixels to the graphics side; kept for the callers' sake, the renderers read the
  // pixels directly.
  void Apply() {}

  // PNG bytes of the picture (empty when the codec is not built in or it has no pixels).
  std::vector<std::uint8_t> EncodeToPNG() const;
  // Replaces the picture with decoded PNG bytes; false (picture unchanged) when they do not decode.
  bool LoadImage(const std::vector<std::uint8_t>& bytes);

  // A sprite of `rect` (pixels, origin bottom-left; the whole picture by default) at 100 pixels per
  // unit, carrying the pixels when the picture has them.
  std::shared_ptr<Sprite> CreateSprite(const std::string& name) const;
  std::shared_ptr<Sprite> CreateSprite(const std::string& name, const Rect& rect) const;

 private:
  int width_;
  int height_;
  std::vector<std::uint32_t> pixels_;
};

// 0xRRGGBBAA <-> Color.
std::uint32_t PackColor(Color c);
Color UnpackColor(std::uint32_t rgba);

}  // namespace engine
