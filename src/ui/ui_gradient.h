#pragma once

#include <cstdint>
#include <vector>

#include "engine/component.h"
#include "engine/ui/graphic.h"

// An 8-bit RGBA colour, the precision the gradient blends in.
struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;

  constexpr bool operator==(const Color32&) const = default;
  // Per channel, `t` clamped to 0..1, truncated to whole steps.
  static Color32 Lerp(Color32 x, Color32 y, float t);
  engine::Color ToColor() const;
};

// A vertical colour gradient over the mesh of the graphic on the same object: the lowest vertices
// take `bottomColor`, the highest `topColor`; `center` is the height (0..1) at which the halfway
// blend of the two is reached.
class UIGradient : public engine::Component, public engine::IMeshModifier {
 public:
  Color32 topColor{255, 255, 255, 255};
  Color32 bottomColor{0, 0, 0, 255};
  float center = 0.5f;

  void ModifyMesh(std::vector<engine::UIVertex>& vertices) override;
  Color32 CenterColor(Color32 bc, Color32 tc, float time) const;
  // Meshes are rebuilt whenever they are read, so a changed field shows in the next frame anyway.
  void MarkDirty() {}
};
