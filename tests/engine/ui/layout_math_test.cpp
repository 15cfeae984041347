/*
 * Checks the layout arithmetic on plain numbers, with no scene: children stacked along an axis,
 * then one child placed across it. The four numbers of a LayoutSizes are minimum, preferred,
 * flexible and current size.
 */
#include "engine/ui/layout_math.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(LayoutMath, StacksWithPaddingSpacingAndAlignment) {
  std::vector<LayoutSizes> kids = {{0, 0, 0, 100}, {0, 0, 0, 50}};
  AxisLayoutOptions o;
  o.size = 400;
  o.paddingStart = 10;
  o.paddingEnd = 20;
  o.spacing = 5;
  struct Case {
    float alignment;
    float first;
  };
  // Padding leaves 400 - 30 = 370 and the children with their gap take 155, so the first starts at
  // 10, 117.5 or 225.
  for (auto c : {Case{0, 10}, Case{0.5f, 10 + (370 - 155) * 0.5f}, Case{1, 10 + 370 - 155}}) {
    o.alignment = c.alignment;
    auto slots = LayoutStacked(kids, o);
    EXPECT_FLOAT_EQ(slots[0].position, c.first);
    EXPECT_FLOAT_EQ(slots[1].position, c.first + 105);
    EXPECT_FLOAT_EQ(slots[1].size, 50);
  }
  EXPECT_FLOAT_EQ(StackedTotal(kids, o).preferred, 10 + 100 + 5 + 50 + 20);
}

TEST(LayoutMath, ControlledSizesShrinkToMinimumAndGrowWithFlexibility) {
  std::vector<LayoutSizes> kids = {{20, 100, 0, 0}, {20, 100, 1, 0}};
  AxisLayoutOptions o;
  o.controlChildSize = true;
  o.size = 120;  // between total minimum 40 and total preferred 200
  // 120 is halfway from 40 to 200, so each child gets 20 + 80 / 2 = 60.
  auto slots = LayoutStacked(kids, o);
  EXPECT_FLOAT_EQ(slots[0].size, 60);
  EXPECT_FLOAT_EQ(slots[1].size, 60);
  o.size = 300;  // the flexible child takes the surplus
  slots = LayoutStacked(kids, o);
  EXPECT_FLOAT_EQ(slots[0].size, 100);
  EXPECT_FLOAT_EQ(slots[1].size, 200);
  // Now both children share the surplus of 100 equally, flexible or not.
  o.forceExpand = true;
  slots = LayoutStacked(kids, o);
  EXPECT_FLOAT_EQ(slots[0].size, 150);
  EXPECT_FLOAT_EQ(slots[1].position, 150);
}

TEST(LayoutMath, AcrossAxisAlignsOrStretches) {
  AxisLayoutOptions o;
  o.size = 100;
  o.alignment = 0.5f;
  LayoutSizes kid{0, 40, 0, 30};
  // Uncontrolled, the child keeps its 30: (100 - 30) / 2 = 35.
  EXPECT_FLOAT_EQ(LayoutAcross(kid, o).position, 35);
  o.controlChildSize = true;
  EXPECT_FLOAT_EQ(LayoutAcross(kid, o).size, 40);
  o.forceExpand = true;
  EXPECT_FLOAT_EQ(LayoutAcross(kid, o).size, 100);
}

}  // namespace
}  // namespace engine
