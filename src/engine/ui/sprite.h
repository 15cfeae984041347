#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

namespace engine {

struct Vector4Border {
  float left = 0, bottom = 0, right = 0, top = 0;
  bool IsZero() const { return left == 0 && bottom == 0 && right == 0 && top == 0; }
};

// A picture a UI image shows: a region of a texture in pixels, its nine-slice border and, when it
// was decoded or drawn at start-up, its pixels (for alpha hit tests and the window renderer).
// Headless sprites may keep only their size. Shared by every image that shows it.
class Sprite {
 public:
  static std::shared_ptr<Sprite> Create(std::string name, int width, int height, float pixelsPerUnit = 100.0f);
  // A sprite of `width` x `height` RGBA pixels (row 0 at the bottom), for hit tests and drawing.
  static std::shared_ptr<Sprite> FromPixels(std::string name, int width, int height, std::vector<std::uint32_t> rgba);

  const std::string& name() const { return name_; }
  // Size in pixels.
  Vector2 size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // Nine-slice border in pixels: left, bottom, right, top.
  Vector4Border border() const { return border_; }
  void SetBorder(Vector4Border border) { border_ = border; }
  bool hasPixels() const { return !pixels_.empty(); }
  // Alpha 0..1 at a pixel (clamped to the edges); 1 when the sprite keeps no pixels.
  float AlphaAt(int x, int y) const;
  const std::vector<std::uint32_t>& pixels() const { return pixels_; }  // 0xRRGGBBAA

 private:
  Sprite() = default;
  std::string name_;
  int width_ = 0;
  int height_ = 0;
  float pixelsPerUnit_ = 100.0f;
  Vector4Border border_;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace engine
