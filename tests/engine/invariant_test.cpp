/*
 * Checks QM_ENSURE through a small function: a true condition passes silently, while a false one
 * stops a build with assertions and otherwise logs and returns the fallback value.
 */
#include "engine/invariant.h"

#include <gtest/gtest.h>

#include "support/log_recorder.h"

namespace {

int Half(const int* value) {
  QM_ENSURE(value != nullptr, -1);
  return *value / 2;
}

TEST(Invariant, AHoldingConditionPassesThrough) {
  const int four = 4;
  qmtest::LogRecorder log;
  EXPECT_EQ(Half(&four), 2);
  EXPECT_TRUE(log.Lines().empty());
}

#ifndef NDEBUG
TEST(InvariantDeathTest, ABrokenOneNamesItselfAndStopsABuildWithAssertions) {
  // The pattern ends with the place of the QM_ENSURE in Half, so shifting that statement means
  // changing the pattern too.
  EXPECT_DEATH(Half(nullptr), "value != nullptr does not hold at .*invariant_test.cpp:10");
}
#else
TEST(Invariant, ABrokenOneIsLoggedAndReturnsInARelease) {
  qmtest::LogRecorder log;
  EXPECT_EQ(Half(nullptr), -1);
  EXPECT_TRUE(log.Contains("value != nullptr does not hold at"));
}
#endif

}  // namespace
