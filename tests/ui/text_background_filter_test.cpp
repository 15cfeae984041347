/*
 * Checks two small layout filters that act on each Step: one sizes a background to its text, the
 * other scales an item by its distance from a centre.
 */
#include "ui/text_background_filter.h"

#include <gtest/gtest.h>

#include "ui/auto_scale_filter.h"
#include "ui/widget_fixture.h"

namespace {

class TextFiltersTest : public qmtest::WidgetTest {};

TEST_F(TextFiltersTest, BackgroundFollowsItsTextPlusMarginsUpToTheLimit) {
  engine::RectTransform* bg = MakeRect("Bg", root(), {50, 80});
  auto* label = MakeRect("Label", bg, {400, 100})->gameObject()->AddComponent<engine::Text>();
  label->SetFontSize(30);
  label->SetText("Some words");
  auto* filter = bg->gameObject()->AddComponent<TextBackgroundFilter>();
  filter->target = label;
  filter->margin = 10;
  Step();
  // The margin counts on both sides, hence 2 * 10. The height is left alone, as only one axis
  // follows the text.
  EXPECT_NEAR(bg->sizeDelta().x, label->preferredWidth() + 20, 1e-3f);
  EXPECT_FLOAT_EQ(bg->sizeDelta().y, 80);

  filter->limit = true;
  // The limit caps the total with margins, so the width stops at 60.
  filter->limitValue = 60;
  Step();
  EXPECT_FLOAT_EQ(bg->sizeDelta().x, 60);

  filter->limit = false;
  filter->vertical = true;
  // The size is reset first, so a width that stays at 50 shows that vertical mode leaves it alone.
  bg->SetSizeDelta({50, 80});
  Step();
  EXPECT_FLOAT_EQ(bg->sizeDelta().x, 50);
  EXPECT_NEAR(bg->sizeDelta().y, label->preferredHeight() + 20, 1e-3f);

  // A text that goes away leaves the background as it is.
  engine::DestroyImmediate(label->gameObject());
  Step();
  EXPECT_NEAR(bg->sizeDelta().x, 50, 1e-3f);
}

TEST_F(TextFiltersTest, ItemsShrinkWithTheirDistanceFromTheCentre) {
  engine::RectTransform* origin = MakeRect("Origin", root(), {1000, 200});
  engine::RectTransform* item = MakeRect("Item", origin, {100, 100});
  auto* filter = item->gameObject()->AddComponent<AutoScaleFilter>();
  filter->originTrans = origin;
  filter->scaleTrans = item;
  // The scale falls by 0.001 per unit from 1.1: at 150 on either side it is 1.1 - 0.15 = 0.95, at
  // 300 it reaches 0.8 and stays there.
  const std::pair<float, float> cases[] = {{0, 1.1f}, {150, 0.95f}, {-150, 0.95f}, {300, 0.8f}, {450, 0.8f}};
  for (auto [x, scale] : cases) {
    // The y of 40 must not count: with it, the distance at x 0 would be 40 and the scale 1.06
    // instead of 1.1.
    item->SetAnchoredPosition({x, 40});
    Step();
    EXPECT_NEAR(item->localScale().x, scale, 1e-5f) << x;
    EXPECT_NEAR(item->localScale().z, scale, 1e-5f) << x;
  }
}

}  // namespace
