/*
 * Rasterises simple shapes into sprites and reads their descriptions from JSON. Parse starts from
 * the spec's defaults and overrides what the text gives; Draw then works out, for each pixel, its
 * signed distance to the outline (negative inside) and turns that into fill, border and edge
 * alpha. Keeping everything in distances is what lets the outer edge, the ring's hole and the
 * border band share the same one-pixel anti-aliasing.
 */
#include "engine/render/vector_sprite.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/hex_color.h"
#include "engine/render/texture_2d.h"
#include "engine/ui/sprite.h"

namespace engine {

namespace {

// Signed distance from p to a rounded box centred at the origin with half size h and radius r.
float RoundedBoxDistance(float px, float py, float hx, float hy, float r) {
  // Folding p into one quadrant lets a single corner stand for all four. With h = 32, r = 8 and p
  // = (31.5, 0.5), q = (7.5, -23.5) and the result is 7.5 + 0 - 8 = -0.5, half a pixel inside the
  // right edge.
  float qx = std::fabs(px) - hx + r, qy = std::fabs(py) - hy + r;
  float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// Blends colours whose channels are not multiplied by alpha, hence the division by the combined
// alpha; zero alpha returns early to avoid dividing by it. White at alpha 0.5 over opaque black
// gives alpha 1 and grey 0.5.
Color Over(Color top, Color bottom) {
  float a = top.a + bottom.a * (1 - top.a);
  if (a <= 0) return Color::Clear();
  auto ch = [&](float t, float b) { return (t * top.a + b * bottom.a * (1 - top.a)) / a; };
  return {ch(top.r, bottom.r), ch(top.g, bottom.g), ch(top.b, bottom.b), a};
}

}  // namespace

std::shared_ptr<Sprite> VectorSprite::Draw(const std::string& name, const VectorSpriteSpec& spec) {
  const int w = std::clamp(spec.width, 1, 2048), h = std::clamp(spec.height, 1, 2048);
  const float hx = w * 0.5f, hy = h * 0.5f;
  const float bw = std::max(0.0f, spec.borderWidth);
  // A negative hole means there is none. A ring wider than its radius gets hole 0, so the tests
  // below must use >= 0 rather than > 0.
  float radius = 0, hole = -1;
  switch (spec.shape) {
    case VectorSpriteSpec::Shape::Circle:
    case VectorSpriteSpec::Shape::Ring:
      radius = std::min(hx, hy);
      if (spec.shape == VectorSpriteSpec::Shape::Ring) hole = std::max(0.0f, radius - std::max(0.5f, spec.ringWidth));
      break;
    // Gradients take this branch too, so they honour cornerRadius; the cap at half the shorter
    // side stops opposite corners from overlapping.
    default: radius = std::clamp(spec.cornerRadius, 0.0f, std::min(hx, hy)); break;
  }
  const bool round = spec.shape == VectorSpriteSpec::Shape::Circle || spec.shape == VectorSpriteSpec::Shape::Ring;
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Sampling at the pixel's centre, relative to the middle of the picture, keeps the shape
      // symmetric for odd and even sizes.
      float px = x + 0.5f - hx, py = y + 0.5f - hy;
      float d = round ? std::sqrt(px * px + py * py) - radius : RoundedBoxDistance(px, py, hx, hy, radius);
      // The edge fades over one pixel: d = -0.5 gives full coverage, 0 gives half and 0.5 gives
      // none.
      float coverage = math::Clamp01(0.5f - d);
      if (hole >= 0) coverage = std::min(coverage, math::Clamp01(std::sqrt(px * px + py * py) - hole + 0.5f));
      Color fill = spec.fill;
      if (spec.shape == VectorSpriteSpec::Shape::Gradient) {
        // Row 0 is the bottom, so the vertical gradient runs from the top row down.
        float t = spec.direction == VectorSpriteSpec::Direction::Vertical ? 1.0f - (y + 0.5f) / h : (x + 0.5f) / w;
        fill = Color::Lerp(spec.fill, spec.fillEnd, t);
      }
      Color c = fill;
      if (bw > 0) {
        // Inside the border band the border colour lies over the fill.
        float inner = hole >= 0 ? std::min(-d, std::sqrt(px * px + py * py) - hole) : -d;
        // Depth is measured from the nearest edge, which for a ring may be the hole. With a border
        // width of 4 the band is full at depth 3.5, half at 4 and gone at 4.5.
        float band = math::Clamp01(bw + 0.5f - inner);
        c = Over(spec.border.WithAlpha(spec.border.a * band), fill);
      }
      // Coverage comes last so that it fades the fill and border together along the outline.
      c.a *= coverage;
      pixels[static_cast<std::size_t>(y) * w + x] = PackColor(c);
    }
  }
  auto sprite = Sprite::FromPixels(name, w, h, std::move(pixels));
  if (!round && radius + bw > 0) {
    // Corners and border must not stretch.
    float edge = std::ceil(radius + bw + 1);
    // The cap leaves at least one column and row between opposite borders to stretch: a width of
    // 64 allows at most 31 on each side. A radius of 24 with a border of 4 asks for 29, including
    // one pixel for the soft edge.
    float ex = std::min(edge, std::floor((w - 1) * 0.5f)), ey = std::min(edge, std::floor((h - 1) * 0.5f));
    sprite->SetBorder({ex, ey, ex, ey});
  }
  return sprite;
}

std::optional<VectorSpriteSpec> VectorSprite::Parse(const std::string& json, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<VectorSpriteSpec> {
    if (error) *error = why;
    return std::nullopt;
  };
  // With exceptions turned off, malformed text yields a discarded value, which the object check
  // below rejects along with arrays and plain numbers.
  nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
  if (!j.is_object()) return fail("not a JSON object");
  VectorSpriteSpec spec;
  std::string shape = j.value("shape", std::string("roundedRect"));
  if (shape == "roundedRect" || shape == "rect") {
    spec.shape = VectorSpriteSpec::Shape::RoundedRect;
  } else if (shape == "circle") {
    spec.shape = VectorSpriteSpec::Shape::Circle;
  } else if (shape == "ring") {
    spec.shape = VectorSpriteSpec::Shape::Ring;
  } else if (shape == "gradient") {
    spec.shape = VectorSpriteSpec::Shape::Gradient;
  } else {
    return fail("unknown shape " + shape);
  }
  // A missing key or a value that is not a number quietly keeps the default, whereas a bad colour
  // further down fails the whole parse.
  auto number = [&](const char* key, float fallback) {
    auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<float>() : fallback;
  };
  spec.width = static_cast<int>(number("width", static_cast<float>(spec.width)));
  spec.height = static_cast<int>(number("height", static_cast<float>(spec.height)));
  spec.borderWidth = number("borderWidth", spec.borderWidth);
  spec.cornerRadius = number("cornerRadius", spec.cornerRadius);
  spec.ringWidth = number("ringWidth", spec.ringWidth);
  spec.direction = j.value("direction", std::string("vertical")) == "horizontal"
                       ? VectorSpriteSpec::Direction::Horizontal
                       : VectorSpriteSpec::Direction::Vertical;
  for (auto [key, target] :
       {std::pair<const char*, Color*>{"fill", &spec.fill}, {"fillEnd", &spec.fillEnd}, {"border", &spec.border}}) {
    auto it = j.find(key);
    if (it == j.end()) continue;
    auto c = it->is_string() ? ParseHexColor(it->get<std::string>()) : std::nullopt;
    if (!c) return fail(std::string("bad colour for ") + key);
    *target = *c;
  }
  // Without its own end colour a gradient is flat in the fill colour, instead of fading to the
  // default white.
  if (!j.contains("fillEnd")) spec.fillEnd = spec.fill;
  return spec;
}

}  // namespace engine
