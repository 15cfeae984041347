/*
 * Checks TimeUtils against the fixture's settable clock, its zone offset and the day and second
 * offsets kept in preferences.
 */
#include "framework/time_utils.h"

#include <gtest/gtest.h>

#include "engine/preferences.h"
#include "support/scene_fixture.h"

namespace {

using TimeUtilsTest = qmtest::SceneTest;

TEST_F(TimeUtilsTest, TimestampShiftedByThePreferenceOffsets) {
  clock().SetUtcMillis(1709640000500LL);
  EXPECT_EQ(Nivra::TimeUtils::LocalTimestamp(), 1709640000);
  engine::Preferences::SetInt("z.tof1", 2);
  engine::Preferences::SetInt("z.tof2", -30);
  // The clock's half second is dropped. The first offset counts days and the second counts
  // seconds, so the shift is 172800 - 30 = 172770.
  EXPECT_EQ(Nivra::TimeUtils::LocalTimestamp(), 1709640000 + 2 * 86400 - 30);
  // The offsets are read at each call, not kept.
  engine::Preferences::DeleteKey("z.tof1");
  EXPECT_EQ(Nivra::TimeUtils::LocalTimestamp(), 1709640000 - 30);
}

TEST_F(TimeUtilsTest, DatesFromTimestamps) {
  clock().SetUtcOffsetSeconds(3600);
  EXPECT_EQ(Nivra::TimeUtils::ToDateTime(100, true).time_since_epoch().count(), 100);
  // Passing false adds the zone offset: 100 + 3600.
  EXPECT_EQ(Nivra::TimeUtils::ToDateTime(100, false).time_since_epoch().count(), 3700);
  EXPECT_EQ(Nivra::TimeUtils::LocalStart().time_since_epoch().count(), 3600);
}

}  // namespace
