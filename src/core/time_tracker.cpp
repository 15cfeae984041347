/*
 * Keeps each tag's start time in one shared map; elapsed time is the current clock reading minus
 * that entry.
 */
#include "core/time_tracker.h"

#include "engine/time.h"

void TimeTracker::TimeStart(const std::string& tag) { timeMaps[tag] = engine::Time::time(); }

float TimeTracker::TimeEnd(const std::string& tag) {
  auto it = timeMaps.find(tag);
  if (it == timeMaps.end()) return 0.0f;
  // Must be computed before the erase, which invalidates `it`.
  float elapsed = static_cast<float>(engine::Time::time() - it->second);
  timeMaps.erase(it);
  return elapsed;
}

float TimeTracker::TimeGet(const std::string& tag) {
  auto it = timeMaps.find(tag);
  // Subtracts in double and narrows only the difference: 102.5 now, started at 100.0, gives 2.5.
  return it == timeMaps.end() ? 0.0f : static_cast<float>(engine::Time::time() - it->second);
}

float TimeTracker::TimeGetFromAppStart() { return static_cast<float>(engine::Time::time()); }
