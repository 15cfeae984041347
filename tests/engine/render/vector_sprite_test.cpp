/*
 * Draws sprites from shape specs and reads single pixels and alpha values back, so a wrong
 * outline, colour or stretch border shows up as a wrong number. The probes sit in the middle, on
 * the rim and in the corners of each shape. A second test feeds JSON text to the parser and checks
 * the spec it returns, or the error text left behind when it returns none.
 */
#include "engine/render/vector_sprite.h"

#include <gtest/gtest.h>

#include "engine/render/texture_2d.h"
#include "engine/ui/sprite.h"

namespace engine {
namespace {

// Pixels are stored row by row from the bottom, so (50, 30) in a sprite 100 wide is index 3050.
// Nothing checks the range: x and y must lie within the sprite's size.
Color PixelOf(const Sprite& s, int x, int y) {
  return UnpackColor(s.pixels()[static_cast<std::size_t>(y) * static_cast<int>(s.size().x) + x]);
}

TEST(VectorSprite, ShapesCoverWhatTheirDescriptionSays) {
  VectorSpriteSpec rounded;
  rounded.width = 100;
  rounded.height = 60;
  rounded.cornerRadius = 20;
  rounded.fill = Color(1, 0, 0, 1);
  rounded.border = Color(0, 0, 1, 1);
  rounded.borderWidth = 4;
  auto s = VectorSprite::Draw("panel", rounded);
  ASSERT_TRUE(s->hasPixels());
  EXPECT_EQ(s->size(), Vector2(100, 60));
  EXPECT_EQ(PixelOf(*s, 50, 30), Color(1, 0, 0, 1));  // fill inside
  EXPECT_EQ(PixelOf(*s, 50, 1), Color(0, 0, 1, 1));   // border band at the bottom edge
  EXPECT_FLOAT_EQ(s->AlphaAt(0, 0), 0.0f);            // the rounded corner is empty
  // With a radius of 20 the straight part of the bottom edge begins at x 20.
  EXPECT_FLOAT_EQ(s->AlphaAt(20, 0), 1.0f);
  // Corners and border are kept out of stretching.
  EXPECT_FLOAT_EQ(s->border().left, 25.0f);
  // Radius 20 and border 4 reach 24 pixels in, so an inset of 25 clears both.
  EXPECT_FLOAT_EQ(s->border().top, 25.0f);

  VectorSpriteSpec circle;
  circle.shape = VectorSpriteSpec::Shape::Circle;
  auto c = VectorSprite::Draw("dot", circle);
  EXPECT_FLOAT_EQ(c->AlphaAt(32, 32), 1.0f);
  EXPECT_FLOAT_EQ(c->AlphaAt(2, 2), 0.0f);
  float edge = c->AlphaAt(0, 32);  // the rim is anti-aliased, neither empty nor full
  EXPECT_GT(edge, 0.0f);
  EXPECT_LT(edge, 1.0f);
  EXPECT_TRUE(c->border().IsZero());

  VectorSpriteSpec ring = circle;
  ring.shape = VectorSpriteSpec::Shape::Ring;
  ring.ringWidth = 8;
  auto r = VectorSprite::Draw("ring", ring);
  EXPECT_FLOAT_EQ(r->AlphaAt(32, 32), 0.0f);  // the hole
  EXPECT_FLOAT_EQ(r->AlphaAt(32, 3), 1.0f);   // the band

  VectorSpriteSpec gradient;
  gradient.shape = VectorSpriteSpec::Shape::Gradient;
  gradient.width = 4;
  gradient.height = 100;
  gradient.fill = Color(1, 1, 1, 1);
  gradient.fillEnd = Color(0, 0, 0, 1);
  auto g = VectorSprite::Draw("sky", gradient);
  EXPECT_GT(PixelOf(*g, 2, 99).r, 0.98f);  // top row (rows go bottom up)
  EXPECT_LT(PixelOf(*g, 2, 0).r, 0.02f);
  EXPECT_FLOAT_EQ(g->border().left, 0.0f);

  VectorSpriteSpec huge;
  // Sizes out of range are clamped, not refused: 100000 comes down to 2048 and -5 goes up to 1.
  huge.width = 100000;
  huge.height = -5;
  EXPECT_EQ(VectorSprite::Draw("huge", huge)->size(), Vector2(2048, 1));
}

TEST(VectorSprite, ParsesDescriptionsAndRefusesBadOnes) {
  std::string error;
  auto spec = VectorSprite::Parse(
      R"({"shape":"roundedRect","width":96,"height":48,"fill":"#FF000080","border":"#00FF00","borderWidth":3,"cornerRadius":12})",
      &error);
  ASSERT_TRUE(spec) << error;
  EXPECT_EQ(spec->width, 96);
  EXPECT_EQ(spec->height, 48);
  // Eight digits carry alpha last: 80 in hex is 128. The six-digit border colour below gets alpha
  // 1.
  EXPECT_NEAR(spec->fill.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(spec->border, Color(0, 1, 0, 1));
  EXPECT_FLOAT_EQ(spec->cornerRadius, 12);
  // A description without an end colour takes the fill for it.
  EXPECT_EQ(spec->fillEnd, spec->fill);

  for (const char* bad : {R"({"shape":"star"})", R"({"fill":"red"})", R"({"fill":"#12345"})", "[1,2]", "{oops"}) {
    EXPECT_FALSE(VectorSprite::Parse(bad, &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace engine
