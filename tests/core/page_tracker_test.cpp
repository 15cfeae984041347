/*
 * Moves a game clock by whole seconds and checks how PageTracker divides that time among open
 * pages, then checks the named stopwatches of TimeTracker. Pushing a page halts the charging of
 * the one below, and popping it resumes that, so time goes to the top of the stack. Totals count
 * from the start, while snapshots give the increase since the last one. The tracker is static, so
 * its fixture resets it before and after a test.
 */
#include "core/page_tracker.h"

#include <gtest/gtest.h>

#include "core/time_tracker.h"
#include "support/log_recorder.h"
#include "support/scene_fixture.h"

namespace {

class PageTrackerTest : public qmtest::SceneTest {
 protected:
  PageTrackerTest() { PageTracker::ResetTracker(); }
  ~PageTrackerTest() override { PageTracker::ResetTracker(); }
  // Moves the game clock by whole seconds.
  void Wait(int seconds) { Step(seconds, 1.0); }
};

TEST_F(PageTrackerTest, TimeIsChargedToThePageOnTop) {
  qmtest::LogRecorder log;
  PageTracker::PagePush("A");
  Wait(5);
  PageTracker::PagePush("B");
  Wait(7);
  EXPECT_FLOAT_EQ(PageTracker::PagePop("B"), 7.0f);
  Wait(8);
  // The pop returns just the 8 seconds since B left; the 5 seconds before B came are in the total,
  // 5 + 8 = 13.
  EXPECT_FLOAT_EQ(PageTracker::PagePop("A"), 8.0f);

  auto stay = PageTracker::TotalPageStayDurations();
  EXPECT_FLOAT_EQ(stay["A"], 13.0f);
  EXPECT_FLOAT_EQ(stay["B"], 7.0f);
  EXPECT_EQ(PageTracker::TotalPageOpenTimes(), (std::map<std::string, int>{{"A", 1}, {"B", 1}}));
  EXPECT_TRUE(PageTracker::PageStack().empty());
  // B was pushed last, even though A was popped last.
  EXPECT_EQ(PageTracker::LastPage(), "B");
  EXPECT_TRUE(log.Contains("[PageTracker] PagePush(B) at 5"));
  // Log times are readings of the game clock: B came at 5 and left 7 seconds later, at 12.
  EXPECT_TRUE(log.Contains("[PageTracker] PagePop(B) at 12, duration is 7"));
}

TEST_F(PageTrackerTest, PoppingAnotherTagStillChargesTheTopPage) {
  PageTracker::PagePush("A");
  PageTracker::PagePush("B");
  // The same tag may be open twice, and both pushes count as openings.
  PageTracker::PagePush("A");
  Wait(3);
  // Not open: the top page A is charged all the same and the stack is left alone.
  EXPECT_FLOAT_EQ(PageTracker::PagePop("C"), 3.0f);
  EXPECT_EQ(PageTracker::PageStack().size(), 3u);
  Wait(2);
  // The lowest A goes; the A on top keeps being charged.
  EXPECT_FLOAT_EQ(PageTracker::PagePop("A"), 2.0f);
  EXPECT_EQ(PageTracker::PageStack(), (std::vector<std::string>{"B", "A"}));
  Wait(4);
  // 3 + 2 + 4: the total includes the time still running for the A on top.
  EXPECT_FLOAT_EQ(PageTracker::TotalPageStayDurations()["A"], 9.0f);
  EXPECT_EQ(PageTracker::TotalPageOpenTimes()["A"], 2);
}

TEST_F(PageTrackerTest, SnapshotsReturnTheIncreaseSinceThePreviousOne) {
  PageTracker::PagePush("A");
  Wait(4);
  PageTracker::PagePush("B");
  Wait(1);
  auto stay = PageTracker::SnapshotPageStayDurations();
  EXPECT_FLOAT_EQ(stay["A"], 4.0f);
  EXPECT_FLOAT_EQ(stay["B"], 1.0f);
  // Counts and durations keep separate baselines, so the duration snapshot above has not used up
  // the counts.
  EXPECT_EQ(PageTracker::SnapshotPageOpenTimes(), (std::map<std::string, int>{{"A", 1}, {"B", 1}}));

  // Right after: every tag answers 0.
  for (const auto& [tag, seconds] : PageTracker::SnapshotPageStayDurations()) EXPECT_FLOAT_EQ(seconds, 0.0f) << tag;
  for (const auto& [tag, count] : PageTracker::SnapshotPageOpenTimes()) EXPECT_EQ(count, 0) << tag;

  Wait(2);
  // Clearing first charges the last 2 seconds to B, which the next snapshot reports.
  PageTracker::PageClear();
  Wait(10);  // nothing is open: nobody is charged
  PageTracker::PagePush("C");
  stay = PageTracker::SnapshotPageStayDurations();
  EXPECT_FLOAT_EQ(stay["A"], 0.0f);
  EXPECT_FLOAT_EQ(stay["B"], 2.0f);
  EXPECT_FLOAT_EQ(stay["C"], 0.0f);
  EXPECT_EQ(PageTracker::SnapshotPageOpenTimes()["C"], 1);
  // The totals since start are not moved by snapshots.
  EXPECT_FLOAT_EQ(PageTracker::TotalPageStayDurations()["B"], 3.0f);
  Wait(6);
  EXPECT_EQ(PageTracker::LastPage(), "C");
  // C is still open, so its running time is counted without a pop.
  EXPECT_FLOAT_EQ(PageTracker::LastPageStayDuration(), 6.0f);
}

using TimeTrackerTest = qmtest::SceneTest;

TEST_F(TimeTrackerTest, StopwatchesByName) {
  Step(2, 1.0);
  EXPECT_FLOAT_EQ(TimeTracker::TimeGetFromAppStart(), 2.0f);
  TimeTracker::TimeStart(TimeTag::LEVEL_DURATION);
  Step(3, 1.0);
  EXPECT_FLOAT_EQ(TimeTracker::TimeGet(TimeTag::LEVEL_DURATION), 3.0f);
  TimeTracker::TimeStart(TimeTag::LEVEL_DURATION);  // restarts
  Step(1, 1.0);
  EXPECT_FLOAT_EQ(TimeTracker::TimeEnd(TimeTag::LEVEL_DURATION), 1.0f);
  // TimeEnd also removes the stopwatch, so a second call answers 0 like a name that was never
  // started.
  EXPECT_FLOAT_EQ(TimeTracker::TimeEnd(TimeTag::LEVEL_DURATION), 0.0f);
  EXPECT_FLOAT_EQ(TimeTracker::TimeEnd("never_started"), 0.0f);
  EXPECT_FLOAT_EQ(TimeTracker::TimeGet("never_started"), 0.0f);
}

}  // namespace
