/*
 * Checks that the colour of one canvas renderer spreads to the renderers below it, and that a
 * button with an alpha hit test lets taps pass through its transparent pixels. The colour groups
 * work during a frame step, so the tests change a colour, step, and read the children. Painting a
 * child directly shows whether the group has written to it since.
 */
#include "ui/button_color_group.h"

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "ui/alpha_hit_test_button.h"
#include "ui/canvas_renderer_color_group.h"
#include "ui/widget_fixture.h"

namespace {

class ButtonWidgetsTest : public qmtest::WidgetTest {
 protected:
  engine::Image* MakeImage(const std::string& name, engine::Transform* parent, engine::Vector2 size,
                           engine::Vector2 at = {0, 0}) {
    return MakeRect(name, parent, size, at)->gameObject()->AddComponent<engine::Image>();
  }
};

TEST_F(ButtonWidgetsTest, ChildGraphicsTakeTheButtonsTintOncePerChange) {
  engine::Image* face = MakeImage("Btn", root(), {300, 120});
  auto* button = face->gameObject()->AddComponent<engine::Button>();
  button->SetTargetGraphic(face);
  engine::Image* icon = MakeImage("Icon", face->transform(), {50, 50});
  engine::Image* label = MakeImage("Label", face->transform(), {100, 50});
  // The icon and the label lie over the middle of the button, where the press lands; with raycasts
  // off it reaches the face.
  icon->SetRaycastTarget(false);
  label->SetRaycastTarget(false);
  auto* group = face->gameObject()->AddComponent<ButtonColorGroup>();
  group->targetRenderer = face->canvasRenderer();
  group->childrenRenderers = {icon->canvasRenderer(), label->canvasRenderer()};

  ui_.Press({0, 0});
  // Gives the button's tint time to settle before it is read.
  StepSeconds(0.2);
  const engine::Color pressed = face->canvasRenderer()->GetColor();
  EXPECT_NE(pressed, engine::Color::White());
  EXPECT_EQ(icon->canvasRenderer()->GetColor(), pressed);
  EXPECT_EQ(label->canvasRenderer()->GetColor(), pressed);

  // While the tint holds still, the children are left alone.
  icon->canvasRenderer()->SetColor(engine::Color(1, 0, 0, 1));
  // A group that wrote on every frame would turn the red icon back to the pressed tint here.
  Step();
  EXPECT_EQ(icon->canvasRenderer()->GetColor(), engine::Color(1, 0, 0, 1));

  // Letting go changes the tint again, so the group writes once more and the red goes.
  ui_.Release({0, 0});
  StepSeconds(0.2);
  EXPECT_EQ(icon->canvasRenderer()->GetColor(), face->canvasRenderer()->GetColor());
  EXPECT_EQ(label->canvasRenderer()->GetColor(), engine::Color::White());
}

TEST_F(ButtonWidgetsTest, RendererGroupFindsItsOwnRendererAndAllBelowIncludingHidden) {
  engine::Image* face = MakeImage("Panel", root(), {300, 120});
  engine::Image* shown = MakeImage("Shown", face->transform(), {50, 50});
  engine::Image* hidden = MakeImage("Hidden", face->transform(), {50, 50});
  hidden->gameObject()->SetActive(false);
  // Added after the children exist and with no fields set, as the group must find its renderers by
  // itself.
  auto* group = face->gameObject()->AddComponent<CanvasRendererColorGroup>();
  EXPECT_EQ(group->targetRenderer.Get(), face->canvasRenderer());
  // Two children and the panel's own renderer.
  EXPECT_EQ(group->childrenRenderers.size(), 3u);

  const engine::Color tint(0.5f, 0.6f, 0.7f, 1.0f);
  face->canvasRenderer()->SetColor(tint);
  Step();
  EXPECT_EQ(shown->canvasRenderer()->GetColor(), tint);
  EXPECT_EQ(hidden->canvasRenderer()->GetColor(), tint);

  // Without a target nothing moves.
  engine::DestroyImmediate(face->canvasRenderer());
  // White differs from the tint of before, so a group still copying the old colour would show.
  shown->canvasRenderer()->SetColor(engine::Color::White());
  Step();
  EXPECT_EQ(shown->canvasRenderer()->GetColor(), engine::Color::White());
}

TEST_F(ButtonWidgetsTest, TransparentPixelsOfAnAlphaHitTestButtonLetTouchesThrough) {
  // 2 x 2 pixels, row 0 at the bottom: the top-left pixel is fully transparent.
  auto sprite = engine::Sprite::FromPixels("shape", 2, 2, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFF00, 0xFFFFFFFF});
  // Makes a button of 200 x 200, with or without the alpha test, and returns its click count. The
  // count is shared with the listener, so it stays valid after this lambda returns.
  auto make = [&](const std::string& name, float x, bool alphaTest) {
    engine::Image* image = MakeImage(name, root(), {200, 200}, {x, 0});
    image->SetSprite(sprite);
    engine::Button* button = alphaTest ? image->gameObject()->AddComponent<AlphaHitTestButton>()
                                       : image->gameObject()->AddComponent<engine::Button>();
    auto clicks = std::make_shared<int>(0);
    button->onClick().AddListener([clicks] { ++*clicks; });
    return clicks;
  };
  auto shaped = make("Shaped", -300, true);
  auto plain = make("Plain", 300, false);

  ui_.Tap({-350, 50});  // transparent corner
  // The same spot on the plain button, 50 left of its centre and 50 above, which does count as a
  // click.
  ui_.Tap({250, 50});
  EXPECT_EQ(*shaped, 0);
  EXPECT_EQ(*plain, 1);
  // Bottom right of the shaped button, 50 right of its centre and 50 below, where the pixel is
  // opaque.
  ui_.Tap({-250, -50});
  EXPECT_EQ(*shaped, 1);
}

}  // namespace
