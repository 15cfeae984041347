#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/math.h"

namespace engine {

class Sprite;

// A sprite described by a shape instead of a picture file, drawn into pixels at start-up (headless
// too, so hit tests see the same alpha a player sees). Edges are anti-aliased; rounded rectangles,
// gradients and rings get a nine-slice border so that they stretch without blurring their corners.
struct VectorSpriteSpec {
  enum class Shape { RoundedRect, Circle, Ring, Gradient };
  enum class Direction { Vertical, Horizontal };

  Shape shape = Shape::RoundedRect;
  int width = 64;
  int height = 64;
  Color fill = Color::White();
  // Gradient: `fill` at the top (or left), `fillEnd` at the bottom (or right).
  Color fillEnd = Color::White();
  Direction direction = Direction::Vertical;
  Color border = Color::Clear();
  float borderWidth = 0.0f;
  float cornerRadius = 0.0f;
  // Ring: thickness of the ring, from the outer edge in.
  float ringWidth = 8.0f;
};

class VectorSprite {
 public:
  // Sizes are clamped to 1..2048 pixels.
  static std::shared_ptr<Sprite> Draw(const std::string& name, const VectorSpriteSpec& spec);
  // A description from JSON text such as {"shape": "roundedRect", "width": 96, "height": 96,
  // "fill": "#FFFFFF", "border": "#20202080", "borderWidth": 4, "cornerRadius": 24}; nullopt and an
  // error text for an unknown shape or a malformed colour.
  static std::optional<VectorSpriteSpec> Parse(const std::string& json, std::string* error = nullptr);
};

}  // namespace engine
