/*
 * Checks the scrolling formulas on plain numbers: the pull past an end, the mapping between
 * content bounds and a normalized position, and the motion after release. The motion helpers are
 * called once per simulated frame, with the caller keeping the speed between calls.
 */
#include "engine/ui/scroll_math.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(ScrollMath, RubberBandWeakensAndNeverReachesAView) {
  EXPECT_FLOAT_EQ(RubberDelta(0, 500), 0);
  float a = RubberDelta(100, 500), b = RubberDelta(200, 500);
  EXPECT_GT(a, 0);
  EXPECT_LT(a, 100);
  EXPECT_LT(b - a, a);
  EXPECT_LT(RubberDelta(1e6f, 500), 500);
  EXPECT_FLOAT_EQ(RubberDelta(-100, 500), -a);
}

TEST(ScrollMath, NormalizedPositionLeavesZeroToOneWhenOverScrolled) {
  // Content 1000 long in a 400 view.
  ScrollBounds b{-800, 200, -200, 200};  // content's top flush with the view's top
  // The view's bottom is 600 above the content's, out of 1000 - 400 = 600 units of travel, which
  // gives 1.
  EXPECT_FLOAT_EQ(NormalizedScrollPosition(b), 1);
  ScrollBounds bottom{-200, 800, -200, 200};
  EXPECT_FLOAT_EQ(NormalizedScrollPosition(bottom), 0);
  ScrollBounds past{-100, 900, -200, 200};  // pulled up past its bottom end
  EXPECT_LT(NormalizedScrollPosition(past), 0);
  // The content's bottom is 100 above the view's, so it has to move by -100 to come back.
  EXPECT_FLOAT_EQ(ScrollOffset(past, 0), -100);
  EXPECT_FLOAT_EQ(ScrollOffset(b, 0), 0);
  EXPECT_FLOAT_EQ(ContentShiftForNormalized(b, 0), 600);
}

TEST(ScrollMath, ShortContentCannotScroll) {
  // The 100 units of content are padded to the view's 400; with the pivot at the top, all 300 go
  // below.
  ScrollBounds b = AdjustScrollBounds({100, 200, -200, 200}, 1.0f);  // pivot at its top
  EXPECT_FLOAT_EQ(b.contentMin, -200);
  EXPECT_FLOAT_EQ(b.contentMax, 200);
  EXPECT_FLOAT_EQ(ScrollOffset(b, 0), 0);
}

TEST(ScrollMath, SpringSettlesWithoutOvershootAndInertiaStops) {
  float v = 0, x = 100;
  for (int i = 0; i < 60; ++i) {
    x = SmoothDamp(x, 0, v, 0.1f, 1 / 60.0f);
    EXPECT_GE(x, 0);
  }
  EXPECT_NEAR(x, 0, 0.5f);
  float speed = 1000;
  for (int i = 0; i < 600 && speed != 0; ++i) speed = Decelerate(speed, 0.135f, 1 / 60.0f);
  // Exactly zero, which a decay by a factor alone would not reach in 600 steps.
  EXPECT_EQ(speed, 0);
}

}  // namespace
}  // namespace engine
