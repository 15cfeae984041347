#include "ui/curved_text.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

// The angle (degrees) a chord of `width` spans on a circle of `radius`. A glyph wider than the
// circle's diameter would leave asin's domain; it spans half the circle instead.
float ChordAngle(float width, float radius) {
  float x = std::clamp(width / (2.0f * radius), -1.0f, 1.0f);
  return 2.0f * std::asin(x) * kRadToDeg;
}

}  // namespace

void CurvedText::OnPopulateMesh(std::vector<engine::UIVertex>& out) const {
  engine::Text::OnPopulateMesh(out);
  // A radius of 0 has no arc to lie on: the text stays flat.
  if (!isActiveAndEnabled() || out.empty() || !(curvedRadius > 0.0f)) return;

  const engine::TextGenerator& gen = cachedTextGenerator();
  const std::vector<engine::CharacterQuad> quads = characterQuads();
  const int quadCount = static_cast<int>(std::min(quads.size(), out.size() / 4));
  const auto& lines = gen.lines();
  const int visible = std::min(gen.characterCountVisible(), quadCount);
  const float radius = curvedRadius;
  const float spread = curvedFontSpaceScale;
  std::shared_ptr<engine::Font> face = font();

  auto width = [&](int i) {
    const engine::Vector3& a = out[static_cast<std::size_t>(i) * 4].position;
    const engine::Vector3& b = out[static_cast<std::size_t>(i) * 4 + 1].position;
    return engine::Vector3::Distance(a, b);
  };
  // Metrics are looked up per character rather than paired by index, so a character the font
  // lacks cannot shift the rest of the line.
  auto baselineOffset = [&](int i) {
    const engine::CharacterQuad& q = quads[static_cast<std::size_t>(i)];
    if (q.corners[0].y == q.corners[2].y) return 0.0f;  // no ink: the quad lies on the baseline
    engine::GlyphMetrics g = face->Glyph(q.code);
    if (!g.provided) return 0.0f;
    return (g.minY + g.maxY) * 0.5f * q.fontSize;
  };

  for (int y = 0; y < static_cast<int>(lines.size()); ++y) {
    const int start = lines[static_cast<std::size_t>(y)].startCharIdx;
    int last, count;
    if (y + 1 < static_cast<int>(lines.size())) {
      // All but the character that ends the line (its break).
      const int next = lines[static_cast<std::size_t>(y) + 1].startCharIdx;
      last = next - 2;
      count = next - start - 1;
    } else {
      last = visible - 1;
      count = visible - start;
    }
    last = std::min(last, quadCount - 1);
    count = std::min(count, quadCount - start);
    if (start < 0 || last < start) continue;

    float half = 0.0f;
    for (int j = start; j < start + count; ++j) half += spread * ChordAngle(width(j), radius);
    half *= 0.5f;

    float before = 0.0f;  // the full chord angles of the characters left of i
    for (int i = start; i <= last; ++i) {
      const float own = spread * ChordAngle(width(i), radius);
      float a = before + own * 0.5f - half;
      before += own;
      if (y > 0) a /= 1.0f + 0.3f * static_cast<float>(y);

      auto* v = &out[static_cast<std::size_t>(i) * 4];
      const engine::Vector3 centre = (v[0].position + v[2].position) * 0.5f;
      const float mid = baselineOffset(i);
      const float phi = (curvedUp ? a : -a) * kDegToRad;
      const float rad = a * kDegToRad;
      const engine::Vector3 q = curvedUp ? engine::Vector3(radius * std::sin(rad), -radius * std::cos(rad), 0)
                                         : engine::Vector3(radius * std::sin(rad), radius * std::cos(rad), 0);
      const float c = std::cos(phi), s = std::sin(phi);
      for (int k = 0; k < 4; ++k) {
        engine::Vector3 p = v[k].position - centre + engine::Vector3(0, mid, 0);
        v[k].position = engine::Vector3(p.x * c - p.y * s, p.x * s + p.y * c, p.z) + q;
      }
    }
  }
}
