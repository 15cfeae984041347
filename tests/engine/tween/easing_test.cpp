/*
 * Compares each easing curve in a table with known values at the quarter points and requires exact
 * results at both ends, so that an animation finishes precisely on its target. The other tests
 * look at the overshoot of one curve, the default curve, and names or inputs that are not valid.
 */
#include "engine/tween/easing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Ease;

// The columns hold the curve at 0.25, 0.5 and 0.75. An In curve and its Out partner mirror each
// other: InBack at 0.75 is 0.1825903 and OutBack at 0.25 is 1 minus that, 0.8174097.
struct EaseRow {
  Ease ease;
  float at25, at50, at75;
};

// Reference values of the standard curves at the quarter points.
const EaseRow EASE_TABLE[] = {
    {Ease::Linear, 0.25f, 0.5f, 0.75f},
    {Ease::InSine, 0.0761205f, 0.2928932f, 0.6173166f},
    {Ease::OutSine, 0.3826834f, 0.7071068f, 0.9238795f},
    {Ease::InOutSine, 0.1464466f, 0.5f, 0.8535534f},
    {Ease::InQuad, 0.0625f, 0.25f, 0.5625f},
    {Ease::OutQuad, 0.4375f, 0.75f, 0.9375f},
    {Ease::InOutQuad, 0.125f, 0.5f, 0.875f},
    {Ease::InCubic, 0.015625f, 0.125f, 0.421875f},
    {Ease::OutCubic, 0.578125f, 0.875f, 0.984375f},
    {Ease::InOutCubic, 0.0625f, 0.5f, 0.9375f},
    {Ease::InBack, -0.0641366f, -0.0876975f, 0.1825903f},
    {Ease::OutBack, 0.8174097f, 1.0876975f, 1.0641366f},
    {Ease::OutElastic, 0.9116117f, 1.015625f, 1.0055243f},
    {Ease::OutBounce, 0.47265625f, 0.765625f, 0.97265625f},
};

TEST(Easing, CurvesMatchReferenceTableAndEndsAreExact) {
  for (const auto& row : EASE_TABLE) {
    SCOPED_TRACE(engine::ToString(row.ease));
    EXPECT_EQ(engine::Evaluate(row.ease, 0.0f), 0.0f);
    EXPECT_NEAR(engine::Evaluate(row.ease, 0.25f), row.at25, 1e-5f);
    EXPECT_NEAR(engine::Evaluate(row.ease, 0.5f), row.at50, 1e-5f);
    EXPECT_NEAR(engine::Evaluate(row.ease, 0.75f), row.at75, 1e-5f);
    EXPECT_EQ(engine::Evaluate(row.ease, 1.0f), 1.0f);
    // Outside [0, 1] the curve holds its ends.
    EXPECT_EQ(engine::Evaluate(row.ease, -0.5f), 0.0f);
    EXPECT_EQ(engine::Evaluate(row.ease, 1.5f), 1.0f);
    // Turning a curve into its name and back must give the same curve.
    EXPECT_EQ(engine::EaseFromName(engine::ToString(row.ease)), row.ease);
  }
}

TEST(Easing, OutBackOvershootsAboveOneBeforeSettling) {
  float peak = 0.0f;
  for (int i = 0; i <= 100; ++i) peak = std::max(peak, engine::easing::OutBack(i / 100.0f));
  EXPECT_GT(peak, 1.09f);  // the standard overshoot peaks near 1.0999
  EXPECT_LT(peak, 1.11f);
}

TEST(Easing, DefaultIsOutQuadAndUnknownNamesAreRejected) {
  EXPECT_EQ(engine::DEFAULT_EASE, Ease::OutQuad);
  EXPECT_FALSE(engine::EaseFromName("OutQuart").has_value());
  // NaN fails every comparison, so it can slip past a plain range check; the result must be finite
  // even so.
  EXPECT_TRUE(std::isfinite(engine::Evaluate(Ease::OutElastic, std::nanf(""))));
}

}  // namespace
