/*
 * Keeps a stack of open pages and charges elapsed time to the one on top. Pushes, pops, clears and
 * the total and snapshot readers call Flush first, so time is booked before the stack or the
 * totals are used. Snapshots subtract the previous reading from running totals that only
 * ResetTracker clears.
 */
#include "core/page_tracker.h"

#include <algorithm>

#include "core/game_logger.h"
#include "engine/time.h"

namespace {

constexpr std::string_view kTag = "PageTracker";

// A total of 12.5 against a snapshot of 10 gives 2.5. Tags without change stay in the result with
// 0.
template <class V>
std::map<std::string, V> Delta(const std::map<std::string, V>& totals, const std::map<std::string, V>& snapshot) {
  std::map<std::string, V> delta;
  for (const auto& [tag, total] : totals) {
    auto it = snapshot.find(tag);
    delta[tag] = it == snapshot.end() ? total : total - it->second;
  }
  return delta;
}

}  // namespace

// With no page open the time is dropped, yet changedTime still moves, so the next page isn't
// charged for the gap.
float PageTracker::Flush() {
  double now = engine::Time::time();
  float added = 0.0f;
  if (!pageStack.empty()) {
    added = static_cast<float>(now - changedTime);
    AddDuration(pageStack.back(), added);
  }
  changedTime = now;
  return added;
}

void PageTracker::PagePush(const std::string& tag) {
  // Must precede push_back, or the new page would be charged with the time of the one beneath it.
  Flush();
  pageStack.push_back(tag);
  AddOpenTimes(tag);
  lastPage = tag;
  lastPageEnterTime = engine::Time::time();
  GameLogger::Log(PrintLog, kTag, "PagePush({0}) at {1}", tag, changedTime);
}

float PageTracker::PagePop(const std::string& tag) {
  // With A below B, popping A after 3 seconds charges B and returns 3, and B stays on top.
  float added = Flush();
  auto it = std::find(pageStack.begin(), pageStack.end(), tag);
  if (it != pageStack.end()) pageStack.erase(it);
  GameLogger::Log(PrintLog, kTag, "PagePop({0}) at {1}, duration is {2}", tag, changedTime, added);
  return added;
}

void PageTracker::PageClear() {
  Flush();
  pageStack.clear();
  GameLogger::Log(PrintLog, kTag, "PageClear  at {0}", changedTime);
}

void PageTracker::AddOpenTimes(const std::string& tag) { totalOpenTimes[tag] += 1; }

void PageTracker::AddDuration(const std::string& tag, float duration) { totalStayDurations[tag] += duration; }

std::map<std::string, float> PageTracker::SnapshotPageStayDurations() {
  Flush();
  auto delta = Delta(totalStayDurations, totalStayDurationsSnapshot);
  totalStayDurationsSnapshot = totalStayDurations;
  return delta;
}

std::map<std::string, int> PageTracker::SnapshotPageOpenTimes() {
  Flush();
  auto delta = Delta(totalOpenTimes, totalOpenTimesSnapshot);
  totalOpenTimesSnapshot = totalOpenTimes;
  return delta;
}

std::map<std::string, float> PageTracker::TotalPageStayDurations() {
  Flush();
  return totalStayDurations;
}

std::map<std::string, int> PageTracker::TotalPageOpenTimes() {
  Flush();
  return totalOpenTimes;
}

const std::string& PageTracker::LastPage() { return lastPage; }

// Counts from the latest push, even after that page was popped or the stack cleared.
float PageTracker::LastPageStayDuration() { return static_cast<float>(engine::Time::time() - lastPageEnterTime); }

void PageTracker::ResetTracker() {
  pageStack.clear();
  totalStayDurations.clear();
  totalStayDurationsSnapshot.clear();
  totalOpenTimes.clear();
  totalOpenTimesSnapshot.clear();
  changedTime = engine::Time::time();
  lastPageEnterTime = changedTime;
  lastPage.clear();
}

const std::vector<std::string>& PageTracker::PageStack() { return pageStack; }
