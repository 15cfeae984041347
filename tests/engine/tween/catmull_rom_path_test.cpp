/*
 * Checks a spline through given points that is walked by distance: a fraction of the path means
 * that share of its length, not of its parameter. The tests cover the points it must pass through,
 * the evenness of the steps, and paths too short to have a length.
 */
#include "engine/tween/catmull_rom_path.h"

#include <gtest/gtest.h>

namespace {

using engine::CatmullRomPath;
using engine::Vector3;

TEST(CatmullRomPath, PassesThroughItsPointsAndASymmetricPathPeaksAtItsMiddle) {
  CatmullRomPath path({{0, 0, 0}, {100, 100, 0}, {200, 0, 0}}, 10);
  EXPECT_EQ(path.segmentCount(), 2);
  Vector3 mid = path.PointAtFraction(0.5f);
  EXPECT_NEAR(mid.x, 100.0f, 0.5f);
  EXPECT_NEAR(mid.y, 100.0f, 0.5f);
  EXPECT_EQ(path.PointAtFraction(0.0f), Vector3(0, 0, 0));
  EXPECT_EQ(path.PointAtFraction(1.0f), Vector3(200, 0, 0));
  EXPECT_EQ(path.PointOnSegment(1, 0.0f), Vector3(100, 100, 0));
  // A spline through a peak is a little longer than the two straight legs, never much longer.
  EXPECT_GT(path.Length(), 2.0f * 141.42f * 0.99f);
  // Each straight leg spans 100 by 100 units, which is 141.42 long.
  EXPECT_LT(path.Length(), 2.0f * 141.42f * 1.2f);
}

TEST(CatmullRomPath, EvenFractionsAreEvenDistancesAlongTheCurve) {
  // Uneven spacing of the points, which a parameter walk would run at uneven speed.
  CatmullRomPath path({{0, 0, 0}, {40, 60, 5}, {200, 80, 0}, {260, -40, -10}}, 10);
  const int steps = 40;
  float expected = path.Length() / steps;
  Vector3 previous = path.PointAtFraction(0.0f);
  for (int i = 1; i <= steps; ++i) {
    Vector3 p = path.PointAtFraction(static_cast<float>(i) / steps);
    // The straight distance between two points is a little shorter than the curve between them,
    // hence the 3 % allowed.
    EXPECT_NEAR(Vector3::Distance(previous, p), expected, expected * 0.03f) << "step " << i;
    previous = p;
  }
}

TEST(CatmullRomPath, DegeneratePathsStayPut) {
  // Coinciding points give a length of 0, which must not be divided by when a fraction is looked
  // up.
  CatmullRomPath one({{5, 5, 0}, {5, 5, 0}});
  EXPECT_EQ(one.Length(), 0.0f);
  EXPECT_EQ(one.PointAtFraction(0.7f), Vector3(5, 5, 0));
  CatmullRomPath none({});
  EXPECT_EQ(none.PointAtFraction(0.3f), Vector3());
  CatmullRomPath line({{0, 0, 0}, {10, 0, 0}}, 10);
  EXPECT_NEAR(line.Length(), 10.0f, 1e-4f);
  EXPECT_NEAR(line.PointAtFraction(0.25f).x, 2.5f, 1e-4f);
}

}  // namespace
