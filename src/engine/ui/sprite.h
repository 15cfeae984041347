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

class Sprite;

// Where a sprite's pixels come from when it is made before they are decoded (a region of a packed
// page nobody has drawn yet).
class SpritePixelSource {
 public:
  virtual ~SpritePixelSource() = default;
  // The pixels of `sprite` (width x height, row 0 at the bottom); none, logged, when they cannot be
  // had. May give other sprites waiting on the same picture theirs through Sprite::SetPixels.
  virtual std::vector<std::uint32_t> Load(const Sprite& sprite) = 0;

  // A source that cuts its sprites from one shared picture (an atlas page) tells where each one
  // lies, so a renderer can hold the picture once and draw all of its sprites from one texture.
  struct Region {
    int x = 0, y = 0, width = 0, height = 0;  // in the picture's pixels, from its top-left corner
    int pictureWidth = 0, pictureHeight = 0;
  };
  virtual bool RegionOf(const Sprite& sprite, Region* region) const { return false; }
  // The whole shared picture, row 0 at the bottom; none, logged, when it cannot be had.
  virtual std::vector<std::uint32_t> Picture() { return {}; }
};

// A picture a UI image shows: a region of a texture in pixels, its nine-slice border and its
// pixels (for alpha hit tests and the window renderer): decoded or drawn at start-up, or, for a
// sprite with a pixel source, fetched the first time something asks for them, so a run that draws
// nothing (headless) never decodes them. Headless sprites may keep only their size. Shared by
// every image that shows it.
class Sprite {
 public:
  static std::shared_ptr<Sprite> Create(std::string name, int width, int height, float pixelsPerUnit = 100.0f);
  // A sprite of `width` x `height` RGBA pixels (row 0 at the bottom), for hit tests and drawing.
  static std::shared_ptr<Sprite> FromPixels(std::string name, int width, int height, std::vector<std::uint32_t> rgba);
  // A sprite of that size whose pixels `source` gives when first asked for.
  static std::shared_ptr<Sprite> Deferred(std::string name, int width, int height,
                                          std::shared_ptr<SpritePixelSource> source);

  const std::string& name() const { return name_; }
  // Size in pixels.
  Vector2 size() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  // Nine-slice border in pixels: left, bottom, right, top.
  Vector4Border border() const { return border_; }
  void SetBorder(Vector4Border border) { border_ = border; }
  // Has pixels, or a source that gives them on demand.
  bool hasPixels() const { return !pixels_.empty() || source_ != nullptr; }
  // The pixels are in memory now (nothing to fetch).
  bool pixelsLoaded() const { return !pixels_.empty(); }
  // Alpha 0..1 at a pixel (clamped to the edges); 1 when the sprite keeps no pixels. A sprite that
  // answers hit tests keeps its pixels from then on.
  float AlphaAt(int x, int y) const;
  // 0xRRGGBBAA, fetched from the source on first use.
  const std::vector<std::uint32_t>& pixels() const;

  // Frees the pixels when they can be fetched again (the renderer calls this once it holds them
  // in a texture); a sprite without a source, or one answering hit tests, keeps them.
  void ReleasePixels();
  // For pixel sources: ignored unless it holds width x height pixels.
  void SetPixels(std::vector<std::uint32_t> rgba);
  const std::shared_ptr<SpritePixelSource>& pixelSource() const { return source_; }

 private:
  Sprite() = default;
  void Fetch() const;

  std::string name_;
  int width_ = 0;
  int height_ = 0;
  float pixelsPerUnit_ = 100.0f;
  Vector4Border border_;
  mutable std::vector<std::uint32_t> pixels_;
  std::shared_ptr<SpritePixelSource> source_;
  mutable bool fetching_ = false;
  mutable bool keepPixels_ = false;
};

}  // namespace engine
