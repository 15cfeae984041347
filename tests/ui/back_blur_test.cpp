#include "ui/back_blur.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/image.h"
#include "ui/widget_fixture.h"

namespace {

class BackBlurTest : public qmtest::WidgetTest {};

TEST_F(BackBlurTest, WritesItsSizeOnceWhileItStaysAndAgainWhenItChanges) {
  engine::RectTransform* rt = MakeRect("Blur", root(), {100, 100});
  rt->gameObject()->AddComponent<engine::Image>();
  auto* blur = rt->gameObject()->AddComponent<BackBlur>();
  EXPECT_EQ(blur->sizeWrites(), 1);  // on waking
  Step(5);
  EXPECT_EQ(blur->sizeWrites(), 1);
  blur->size = 3.0f;
  Step(3);
  EXPECT_EQ(blur->sizeWrites(), 2);
  EXPECT_FLOAT_EQ(blur->usedSize, 3.0f);
  blur->SetSize(3.0f, true);
  EXPECT_EQ(blur->sizeWrites(), 2);
  blur->SetSize(3.0f, false);
  EXPECT_EQ(blur->sizeWrites(), 3);
}

// 0xRRGGBBAA pixels; each block of the copy is the mean of the pixels it covers, edges included.
TEST_F(BackBlurTest, ShrinkAveragesEachBlock) {
  const std::vector<std::uint32_t> picture = {
      0x000000FF, 0x204060FF, 0xFFFFFFFF,  //
      0x408020FF, 0x6080A0FF, 0x000000FF,  //
      0x10101000, 0x10101000, 0x10101000,  //
  };
  int w = 0, h = 0;
  const auto two = BackBlur::Shrink(picture, 3, 3, 2, &w, &h);
  ASSERT_EQ(w, 2);
  ASSERT_EQ(h, 2);
  EXPECT_EQ(two[0], 0x305048FFu);  // the four in the corner
  EXPECT_EQ(two[1], 0x7F7F7FFFu);  // the right column's two
  EXPECT_EQ(two[2], 0x10101000u);  // the top row's two
  EXPECT_EQ(two[3], 0x10101000u);
  EXPECT_EQ(BackBlur::Shrink(picture, 3, 3, 0, &w, &h), picture);
  EXPECT_EQ(w, 3);
}

}  // namespace
