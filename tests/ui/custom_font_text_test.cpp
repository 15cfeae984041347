/*
 * Checks that a label whose lines may overflow shrinks through its local scale until its preferred
 * size fits its box, and stays at 1 when it already fits. A new text refits at once, RefreshScale
 * does so on demand, and the first frame does it for a fresh label. The tests follow each change
 * of the box with one of these before they read the scale.
 */
#include "ui/custom_font_text.h"

#include <gtest/gtest.h>

#include "ui/widget_fixture.h"

namespace {

class CustomFontTextTest : public qmtest::WidgetTest {};

TEST_F(CustomFontTextTest, ShrinksToFitItsBoxWhenLinesMayOverflow) {
  engine::RectTransform* rt = MakeRect("Label", root(), {100, 200});
  auto* text = rt->gameObject()->AddComponent<CustomFontText>();
  text->SetFontSize(40);
  text->SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
  text->SetText("A long caption");
  const float preferred = text->preferredWidth();
  // Half the preferred width makes the expected scale 0.5 whatever the font's metrics are.
  rt->SetSizeDelta({preferred / 2, 200});
  Step();  // first run refits
  EXPECT_NEAR(rt->localScale().x, 0.5f, 1e-4f);
  EXPECT_NEAR(rt->localScale().y, 0.5f, 1e-4f);

  // The same text does not refit; a short one fits again at full size.
  rt->SetLocalScale({0.7f, 0.7f, 0.7f});
  text->SetText("A long caption");
  EXPECT_FLOAT_EQ(rt->localScale().x, 0.7f);
  text->SetText("A");
  EXPECT_FLOAT_EQ(rt->localScale().x, 1.0f);

  // Too tall for its box: the height decides.
  rt->SetSizeDelta({1000, text->preferredHeight() / 4});
  // The height was measured on another single line, so it holds for this one as well: a box a
  // quarter as tall asks for 0.25, while the width of 1000 sets no limit.
  text->SetText("B");
  EXPECT_NEAR(rt->localScale().x, 0.25f, 1e-4f);

  // Clearing refits to 1 (nothing to fit); clearing again does nothing.
  text->SetText("");
  EXPECT_EQ(text->text(), "");
  EXPECT_FLOAT_EQ(rt->localScale().x, 1.0f);
}

TEST_F(CustomFontTextTest, AStretchedLabelFitsItsLaidOutWidth) {
  engine::RectTransform* parent = MakeRect("Row", root(), {400, 200});
  engine::RectTransform* rt = MakeRect("Label", parent, {0, 0});
  rt->SetAnchors({0, 0}, {1, 1});  // the label spans its parent
  auto* text = rt->gameObject()->AddComponent<CustomFontText>();
  text->SetFontSize(40);
  text->SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
  text->SetText("A");
  EXPECT_FLOAT_EQ(rt->localScale().x, 1.0f) << "a short text fits the 400-wide span";

  text->SetText("A caption long enough to pass four hundred");
  const float preferred = text->preferredWidth();
  ASSERT_GT(preferred, 400.0f);
  // With stretched anchors the size delta is 0, so the fit has to use the laid-out width of 400.
  EXPECT_NEAR(rt->localScale().x, 400.0f / preferred, 1e-4f);
  rt->SetSizeDelta({-100, 0});  // 50 of margin each side
  text->RefreshScale();
  EXPECT_NEAR(rt->localScale().x, 300.0f / preferred, 1e-4f);
}

TEST_F(CustomFontTextTest, WrappingTextsAndTheSwitchOffKeepFullSize) {
  engine::RectTransform* rt = MakeRect("Label", root(), {50, 200});
  auto* text = rt->gameObject()->AddComponent<CustomFontText>();
  text->SetFontSize(40);
  text->SetText("A long caption");  // wraps
  EXPECT_FLOAT_EQ(rt->localScale().x, 1.0f);
  text->SetHorizontalOverflow(engine::HorizontalWrapMode::Overflow);
  text->_autoScaleFit = false;
  // Overflow is now allowed in a box only 50 wide, so the switch alone keeps the scale at 1.
  text->RefreshScale();
  EXPECT_FLOAT_EQ(rt->localScale().x, 1.0f);
}

}  // namespace
