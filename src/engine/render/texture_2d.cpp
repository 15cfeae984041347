/*
 * Converts colours to and from packed 32-bit pixels and edits, reads back, encodes, decodes and
 * cuts up pictures held in memory. The pixel vector may stay empty while the size is known; the
 * first write through SetPixel or ReadPixels fills it with transparent pixels. Both CreateSprite
 * overloads end in the rectangle form, which copies rows into a new buffer, so later edits to the
 * picture do not reach a sprite's pixels.
 */
#include "engine/render/texture_2d.h"

#include <algorithm>
#include <cmath>

#include "engine/log.h"
#include "engine/render/image_codec.h"
#include "engine/render/render_texture.h"
#include "engine/ui/sprite.h"

namespace engine {

std::uint32_t PackColor(Color c) {
  // Clamping keeps a channel from spilling into its neighbour's bits; rounding to nearest lets an
  // unpacked byte pack back to the same value. For example 0.5 * 255 = 127.5 becomes 128.
  auto ch = [](float v) { return static_cast<std::uint32_t>(std::lround(math::Clamp01(v) * 255.0f)); };
  return (ch(c.r) << 24) | (ch(c.g) << 16) | (ch(c.b) << 8) | ch(c.a);
}

Color UnpackColor(std::uint32_t p) {
  return {((p >> 24) & 0xFF) / 255.0f, ((p >> 16) & 0xFF) / 255.0f, ((p >> 8) & 0xFF) / 255.0f, (p & 0xFF) / 255.0f};
}

Texture2D::Texture2D(int width, int height)
    : width_(std::clamp(width, 1, RenderTexture::kMaxSize)), height_(std::clamp(height, 1, RenderTexture::kMaxSize)) {
  if (width != width_ || height != height_) {
    Log::Warning("Render", "Picture size " + std::to_string(width) + "x" + std::to_string(height) + " clamped");
  }
}

Color Texture2D::GetPixel(int x, int y) const {
  if (pixels_.empty() || x < 0 || y < 0 || x >= width_ || y >= height_) return Color::Clear();
  return UnpackColor(pixels_[static_cast<std::size_t>(y) * width_ + x]);
}

void Texture2D::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // The zero fill must come before the indexed write below, since a size-only picture has no
  // storage to index.
  if (pixels_.empty()) pixels_.assign(static_cast<std::size_t>(width_) * height_, 0u);
  pixels_[static_cast<std::size_t>(y) * width_ + x] = PackColor(c);
}

void Texture2D::SetPixels32(std::vector<std::uint32_t> rgba) {
  if (rgba.size() != static_cast<std::size_t>(width_) * height_) {
    Log::Warning("Render", "Picture pixels of the wrong size ignored");
    return;
  }
  pixels_ = std::move(rgba);
}

void Texture2D::ReadPixels(const Rect& source, int destX, int destY) {
  auto rt = RenderTexture::active();
  if (!rt || rt->pixels().empty()) return;
  // The origin is floored and the size rounded separately: x = 2.7 with width 3.5 reads 4 columns
  // starting at column 2.
  int sx = static_cast<int>(std::floor(source.x)), sy = static_cast<int>(std::floor(source.y));
  int w = static_cast<int>(std::lround(source.width)), h = static_cast<int>(std::lround(source.height));
  if (pixels_.empty()) pixels_.assign(static_cast<std::size_t>(width_) * height_, 0u);
  const auto& src = rt->pixels();
  for (int y = 0; y < h; ++y) {
    int ry = sy + y, dy = destY + y;
    // Clipping is done row by row and pixel by pixel against both pictures, so a source that hangs
    // over an edge still copies its overlapping part, and destination pixels without a source keep
    // their old value.
    if (ry < 0 || ry >= rt->height() || dy < 0 || dy >= height_) continue;
    for (int x = 0; x < w; ++x) {
      int rx = sx + x, dx = destX + x;
      if (rx < 0 || rx >= rt->width() || dx < 0 || dx >= width_) continue;
      pixels_[static_cast<std::size_t>(dy) * width_ + dx] = src[static_cast<std::size_t>(ry) * rt->width() + rx];
    }
  }
}

std::vector<std::uint8_t> Texture2D::EncodeToPNG() const {
  if (pixels_.empty()) {
    // A size-only picture still encodes, as transparent pixels, so a thumbnail file is never missing.
    std::vector<std::uint32_t> blank(static_cast<std::size_t>(width_) * height_, 0u);
    return ImageCodec::EncodePng(width_, height_, blank);
  }
  return ImageCodec::EncodePng(width_, height_, pixels_);
}

bool Texture2D::LoadImage(const std::vector<std::uint8_t>& bytes) {
  DecodedImage img;
  std::string error;
  if (!ImageCodec::Decode(bytes, &img, &error)) {
    Log::Warning("Render", "Picture bytes do not decode: " + error);
    return false;
  }
  // The size and pixels change together, and only after a successful decode; callers must read
  // width and height again, as the decoded picture brings its own.
  width_ = img.width;
  height_ = img.height;
  pixels_ = std::move(img.pixels);
  return true;
}

std::shared_ptr<Sprite> Texture2D::CreateSprite(const std::string& name) const {
  return CreateSprite(name, Rect(0, 0, static_cast<float>(width_), static_cast<float>(height_)));
}

std::shared_ptr<Sprite> Texture2D::CreateSprite(const std::string& name, const Rect& rect) const {
  int x0 = std::clamp(static_cast<int>(std::floor(rect.x)), 0, width_);
  int y0 = std::clamp(static_cast<int>(std::floor(rect.y)), 0, height_);
  // The lower bound x0 keeps the width from going negative. In a 100 pixel wide picture, a
  // rectangle at x = 90 with width 20 gives x0 = 90, x1 = 100 and a sprite 10 pixels wide.
  int x1 = std::clamp(static_cast<int>(std::lround(rect.x + rect.width)), x0, width_);
  int y1 = std::clamp(static_cast<int>(std::lround(rect.y + rect.height)), y0, height_);
  int w = x1 - x0, h = y1 - y0;
  // An empty cut or a size-only picture has no rows to copy, so the sprite gets its clipped size
  // alone.
  if (pixels_.empty() || w == 0 || h == 0) return Sprite::Create(name, w, h);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>((y0 + y) * width_ + x0), w,
                out.begin() + static_cast<std::ptrdiff_t>(y * w));
  }
  return Sprite::FromPixels(name, w, h, std::move(out));
}

}  // namespace engine
