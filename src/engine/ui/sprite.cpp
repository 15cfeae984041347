/*
 * Builds sprites and hands out their pixels, held in memory or loaded from a source on first need.
 * FromPixels and Deferred build on Create, which fixes the size that later pixel counts are
 * checked against. Reads go through Fetch, and ReleasePixels can undo a fetch until AlphaAt has
 * been called.
 */
#include "engine/ui/sprite.h"

#include <algorithm>

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::string name, int width, int height, float pixelsPerUnit) {
  std::shared_ptr<Sprite> s(new Sprite());
  s->name_ = std::move(name);
  s->width_ = std::max(0, width);
  s->height_ = std::max(0, height);
  s->pixelsPerUnit_ = pixelsPerUnit > 0 ? pixelsPerUnit : 100.0f;
  return s;
}

std::shared_ptr<Sprite> Sprite::FromPixels(std::string name, int width, int height, std::vector<std::uint32_t> rgba) {
  auto s = Create(std::move(name), width, height);
  if (rgba.size() == static_cast<std::size_t>(s->width_) * static_cast<std::size_t>(s->height_)) {
    s->pixels_ = std::move(rgba);
  }
  return s;
}

std::shared_ptr<Sprite> Sprite::Deferred(std::string name, int width, int height,
                                         std::shared_ptr<SpritePixelSource> source) {
  auto s = Create(std::move(name), width, height);
  if (s->width_ > 0 && s->height_ > 0) s->source_ = std::move(source);
  return s;
}

void Sprite::Fetch() const {
  // fetching_ stops a second Load when the source asks for this sprite's pixels during the first.
  if (!pixels_.empty() || !source_ || fetching_) return;
  fetching_ = true;
  std::vector<std::uint32_t> rgba = source_->Load(*this);
  fetching_ = false;
  // A wrong count leaves pixels_ as it is; if that is empty, the next read tries the source again.
  if (rgba.size() == static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) pixels_ = std::move(rgba);
}

const std::vector<std::uint32_t>& Sprite::pixels() const {
  Fetch();
  return pixels_;
}

void Sprite::ReleasePixels() {
  if (!source_ || keepPixels_) return;
  // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
  std::vector<std::uint32_t>().swap(pixels_);
}

void Sprite::SetPixels(std::vector<std::uint32_t> rgba) {
  if (rgba.size() != static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)) return;
  pixels_ = std::move(rgba);
}

float Sprite::AlphaAt(int x, int y) const {
  keepPixels_ = true;
  Fetch();
  if (pixels_.empty() || width_ == 0 || height_ == 0) return 1.0f;
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  // Alpha is the lowest byte: 0x80 gives 128 / 255, about 0.5.
  return (pixels_[static_cast<std::size_t>(y) * width_ + x] & 0xFF) / 255.0f;
}

}  // namespace engine
