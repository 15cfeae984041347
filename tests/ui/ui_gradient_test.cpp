/*
 * Checks the colours UIGradient gives to vertices, first by handing ModifyMesh a hand-made mesh,
 * then through the mesh an Image builds on the same game object. Colours are compared as 8-bit
 * values, except for the plain white expected once the gradient is disabled.
 */
#include "ui/ui_gradient.h"

#include <gtest/gtest.h>

#include "engine/ui/image.h"
#include "ui/widget_fixture.h"

namespace {

class UIGradientTest : public qmtest::WidgetTest {};

// Rounds instead of truncating: 127 / 255 held as a float may scale back to just under 127, which
// a bare cast would turn into 126.
Color32 ToColor32(engine::Color c) {
  auto ch = [](float v) { return static_cast<std::uint8_t>(std::lround(v * 255.0f)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

TEST_F(UIGradientTest, ColoursByHeightWithTheHalfwayBlendAtTheCentre) {
  auto* gradient = MakeRect("G", root(), {10, 10})->gameObject()->AddComponent<UIGradient>();
  gradient->bottomColor = {0, 0, 0, 255};
  gradient->topColor = {200, 100, 255, 255};
  struct Case {
    float center;
    float y;
    Color32 expected;
  };
  // mid = (100, 50, 127, 255): halfway, truncated.
  const Case cases[] = {
      {0.5f, 0, {0, 0, 0, 255}},         {0.5f, 25, {50, 25, 63, 255}},    {0.5f, 50, {100, 50, 127, 255}},
      {0.5f, 100, {200, 100, 255, 255}}, {0.25f, 25, {100, 50, 127, 255}}, {0.25f, 12.5f, {50, 25, 63, 255}},
      {0.0f, 50, {0, 0, 0, 255}},        {1.0f, 50, {200, 100, 255, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("center " + std::to_string(c.center) + " y " + std::to_string(c.y));
    gradient->center = c.center;
    std::vector<engine::UIVertex> verts(3);
    // The outer vertices fix the mesh's height at 0 to 100, whatever the 10 x 10 rect says. With
    // center 0.25, y 12.5 is therefore halfway to the blend and gives (50, 25, 63).
    verts[0].position = {0, 0, 0};
    verts[1].position = {0, c.y, 0};
    verts[2].position = {0, 100, 0};
    gradient->ModifyMesh(verts);
    EXPECT_EQ(ToColor32(verts[1].color), c.expected);
  }
}

TEST_F(UIGradientTest, TintsTheMeshOfTheGraphicBesideIt) {
  engine::RectTransform* rt = MakeRect("Img", root(), {100, 100});
  auto* image = rt->gameObject()->AddComponent<engine::Image>();
  auto* gradient = rt->gameObject()->AddComponent<UIGradient>();
  auto mesh = image->BuildMesh();
  // Stops the test here on a mismatch, since the lines below index up to vertex 3.
  ASSERT_EQ(mesh.size(), 4u);
  EXPECT_EQ(ToColor32(mesh[0].color), gradient->topColor);     // top-left
  EXPECT_EQ(ToColor32(mesh[3].color), gradient->bottomColor);  // bottom-left

  // A flat mesh takes the bottom colour instead of a 0/0 blend.
  std::vector<engine::UIVertex> flat(4);
  gradient->ModifyMesh(flat);
  EXPECT_EQ(ToColor32(flat[2].color), gradient->bottomColor);

  gradient->SetEnabled(false);
  EXPECT_EQ(image->BuildMesh()[0].color, engine::Color::White());
}

}  // namespace
