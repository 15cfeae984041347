/*
 * Colours a mesh by height: ModifyMesh finds its lowest and highest vertex, turns each height into
 * 0..1 and overwrites the vertex colour with what CenterColor blends for it.
 */
#include "ui/ui_gradient.h"

#include <algorithm>

namespace {

// The difference is taken as int, so it may be negative: 255 to 0 at 0.5 gives 127.5, cut to 127.
std::uint8_t LerpChannel(std::uint8_t x, std::uint8_t y, float t) {
  return static_cast<std::uint8_t>(static_cast<float>(x) + static_cast<float>(y - x) * t);
}

}  // namespace

Color32 Color32::Lerp(Color32 x, Color32 y, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return {LerpChannel(x.r, y.r, t), LerpChannel(x.g, y.g, t), LerpChannel(x.b, y.b, t), LerpChannel(x.a, y.a, t)};
}

engine::Color Color32::ToColor() const {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
          static_cast<float>(a) / 255.0f};
}

void UIGradient::ModifyMesh(std::vector<engine::UIVertex>& vertices) {
  if (!isActiveAndEnabled() || vertices.empty()) return;
  float top = vertices[0].position.y;
  float bottom = top;
  for (const engine::UIVertex& v : vertices) {
    if (v.position.y > top) {
      top = v.position.y;
    } else if (v.position.y < bottom) {
      bottom = v.position.y;
    }
  }
  // A flat mesh has no height to spread over: it takes the bottom colour rather than 0/0.
  const float height = top - bottom;
  for (engine::UIVertex& v : vertices) {
    const float t = height > 0.0f ? (v.position.y - bottom) / height : 0.0f;
    v.color = CenterColor(bottomColor, topColor, t).ToColor();
  }
}

Color32 UIGradient::CenterColor(Color32 bc, Color32 tc, float time) const {
  if (center == 0.0f) return bc;
  if (center == 1.0f) return tc;
  const Color32 mid = Color32::Lerp(bc, tc, 0.5f);
  // Each side of the centre is stretched to its own 0..1. With center 0.25, time 0.1 is 0.4 of the
  // way to the middle colour, and time 0.625 is 0.5 of the way from there to the top.
  if (time < center) return Color32::Lerp(bc, mid, time / center);
  return Color32::Lerp(mid, tc, (time - center) / (1.0f - center));
}
