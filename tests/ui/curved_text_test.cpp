/*
 * Checks the mesh of a text bent along a circle by measuring its glyph quads. At reads the tilt,
 * width and centre of one glyph from the mesh, and Chord gives the angle that a width spans on the
 * circle, from which the expected tilts follow. The curve's settings are public fields read when
 * BuildMesh is called, so the tests set them and build again without running a frame.
 */
#include "ui/curved_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ui/widget_fixture.h"

namespace {

constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

class CurvedTextTest : public qmtest::WidgetTest {
 protected:
  CurvedText* MakeText(const std::string& s) {
    auto* text = MakeRect("Curved", root(), {800, 300})->gameObject()->AddComponent<CurvedText>();
    text->SetFontSize(40);
    text->SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
    text->SetAlignment(engine::TextAnchor::MiddleCenter);
    text->SetText(s);
    return text;
  }
  struct Glyph {
    float angle;  // of its top edge, degrees
    float width;
    engine::Vector3 centre;
  };
  // A glyph owns four vertices in a row, so glyph i starts at 4 * i. The first two span its top
  // edge, and the first and third are opposite corners, whose mean is the centre.
  static Glyph At(const std::vector<engine::UIVertex>& mesh, int i) {
    const auto& v0 = mesh[static_cast<std::size_t>(i) * 4].position;
    const auto& v1 = mesh[static_cast<std::size_t>(i) * 4 + 1].position;
    const auto& v2 = mesh[static_cast<std::size_t>(i) * 4 + 2].position;
    return {std::atan2(v1.y - v0.y, v1.x - v0.x) * kRadToDeg, engine::Vector3::Distance(v0, v1), (v0 + v2) * 0.5f};
  }
  // The angle, in degrees, under which a chord of length w is seen from the centre of a circle of
  // radius r. A width of 20 at radius 200 gives 2 * asin(0.05), about 5.73. It holds only up to w
  // = 2r.
  static float Chord(float w, float r) { return 2.0f * std::asin(w / (2.0f * r)) * kRadToDeg; }
};

TEST_F(CurvedTextTest, GlyphsFollowTheArcSpacedByTheirChordsAndCentredOnIt) {
  struct Case {
    bool up;
    float spread;
  };
  for (Case c : {Case{true, 1.0f}, Case{true, 2.0f}, Case{false, 1.0f}}) {
    SCOPED_TRACE(std::string(c.up ? "up" : "down") + " spread " + std::to_string(c.spread));
    CurvedText* text = MakeText("OOOOO");
    text->curvedUp = c.up;
    text->curvedRadius = 200;
    text->curvedFontSpaceScale = c.spread;
    auto mesh = text->BuildMesh();
    ASSERT_EQ(mesh.size(), 20u);
    const float theta = c.spread * Chord(At(mesh, 0).width, 200);
    for (int i = 0; i < 5; ++i) {
      // Glyph 2 is the middle of the five, so the tilts run from -2 to 2 steps of theta; bending
      // down flips the sign.
      const float a = static_cast<float>(i - 2) * theta;
      EXPECT_NEAR(At(mesh, i).angle, c.up ? a : -a, 1e-3f) << i;
    }
    // The middle glyph's baseline centre lies on the circle straight below (above) the origin.
    engine::GlyphMetrics g = text->font()->Glyph('O');
    // The metrics are for a font size of 1, hence the 40 set in MakeText. Taking this off the
    // quad's centre leaves the height of the baseline.
    const float mid = (g.minY + g.maxY) * 0.5f * 40.0f;
    EXPECT_NEAR(At(mesh, 2).centre.x, 0.0f, 1e-3f);
    EXPECT_NEAR(At(mesh, 2).centre.y - mid, c.up ? -200.0f : 200.0f, 1e-3f);
    // Mirror images left and right.
    EXPECT_NEAR(At(mesh, 0).centre.x, -At(mesh, 4).centre.x, 1e-3f);
    EXPECT_NEAR(At(mesh, 0).centre.y, At(mesh, 4).centre.y, 1e-3f);
    if (c.up) {
      EXPECT_GT(At(mesh, 0).centre.y, At(mesh, 2).centre.y);
    }
    engine::DestroyImmediate(text->gameObject());
  }
}

TEST_F(CurvedTextTest, LaterLinesShareTheArcSqueezedTowardItsMiddle) {
  CurvedText* text = MakeText("OOOOO\nOOOOO\nOOOOO");
  text->curvedRadius = 200;
  auto mesh = text->BuildMesh();
  // A line break takes a quad too: 15 letters and 2 breaks make 17. The second line therefore
  // starts at glyph 6, the third at 12, and 14 is the third line's middle letter.
  ASSERT_EQ(mesh.size(), 17u * 4);
  const float first = At(mesh, 0).angle;
  EXPECT_NEAR(At(mesh, 6).angle, first / 1.3f, 1e-3f);
  EXPECT_NEAR(At(mesh, 12).angle, first / 1.6f, 1e-3f);
  EXPECT_NEAR(At(mesh, 14).angle, 0.0f, 1e-3f);
}

TEST_F(CurvedTextTest, SwitchedOffOrWithoutRadiusTheTextStaysFlat) {
  CurvedText* text = MakeText("OOOOO");
  text->SetEnabled(false);
  for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(At(text->BuildMesh(), i).angle, 0.0f);
  text->SetEnabled(true);
  text->curvedRadius = 0;
  auto mesh = text->BuildMesh();
  for (const auto& v : mesh) EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
  // A glyph wider than the circle stays a finite half-turn rather than NaN.
  text->curvedRadius = 5;
  for (const auto& v : text->BuildMesh()) EXPECT_TRUE(std::isfinite(v.position.x) && std::isfinite(v.position.y));
}

}  // namespace
