/*
 * Checks that the fake wall clock, which counts in whole milliseconds, does not drift from the
 * seconds it is advanced by, first alone and then driven by engine frames.
 */
#include "engine/time.h"

#include <gtest/gtest.h>

#include "support/scene_fixture.h"

namespace {

using engine::FakeWallClock;

TEST(FakeWallClock, KeepsPartsOfAMillisecondAcrossSteps) {
  struct Case {
    double step;
    int count;
    std::int64_t expectMillis;
  };
  // A frame of 1/60 s is 16.67 ms. Dropping the fraction each time would give 60 x 16 = 960
  // instead of 1000, and steps of 0.4 ms would never move the clock.
  for (const Case& c : {Case{1.0 / 60.0, 60, 1000}, Case{1.0 / 60.0, 3600, 60'000}, Case{1.0 / 30.0, 90, 3000},
                        Case{0.0004, 10, 4}, Case{-1.0 / 60.0, 60, -1000}}) {
    SCOPED_TRACE(c.step);
    FakeWallClock clock(0);
    for (int i = 0; i < c.count; ++i) clock.Advance(c.step);
    EXPECT_EQ(clock.UtcUnixMillis(), c.expectMillis);
    EXPECT_NEAR(clock.MonotonicSeconds(), c.step * c.count, 1e-9);
  }
}

class TimeTest : public qmtest::SceneTest {};

TEST_F(TimeTest, UtcKeepsPaceWithGameTimeAtSixtyFrames) {
  const std::int64_t start = engine::Time::UtcNowMillis();
  StepSeconds(600.0);  // ten minutes of frames
  EXPECT_NEAR(engine::Time::time(), 600.0, 1e-6);
  EXPECT_EQ(engine::Time::UtcNowMillis() - start, 600'000);
}

}  // namespace
