#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// Which screen is on top and for how long: the dialog stack reports every push, pop and clear with the
// dialog's name as the page tag; the runtime reads the totals and the increases since its previous
// reading for the play statistics. All state is shared (no instances). Time is the engine's game clock.
//
// Time is always charged to the page that was on top since the previous push, pop or clear, so a pop
// returns that time even when the popped tag was not on top.
class PageTracker {
 public:
  PageTracker() = delete;

  static constexpr bool PrintLog = true;

  // ---- fed by the dialog stack ----
  // Charges the page on top with the time since the last accounting; returns the seconds added.
  static float Flush();
  static void PagePush(const std::string& tag);
  // Removes the lowest occurrence of `tag` (nothing when it is not open); returns the seconds charged.
  static float PagePop(const std::string& tag);
  static void PageClear();

  static void AddOpenTimes(const std::string& tag);
  static void AddDuration(const std::string& tag, float duration);

  // ---- read by the runtime ----
  // The increase of every total since the previous snapshot (the whole total for a tag that was not in
  // it); the snapshot then moves to the current totals.
  static std::map<std::string, float> SnapshotPageStayDurations();
  static std::map<std::string, int> SnapshotPageOpenTimes();
  static std::map<std::string, float> TotalPageStayDurations();
  static std::map<std::string, int> TotalPageOpenTimes();
  static const std::string& LastPage();
  static float LastPageStayDuration();

  // Forgets everything and starts accounting from now.
  static void ResetTracker();

  // The open pages, the last one on top.
  static const std::vector<std::string>& PageStack();

 private:
  static inline std::map<std::string, float> totalStayDurations;
  static inline std::map<std::string, float> totalStayDurationsSnapshot;
  static inline std::map<std::string, int> totalOpenTimes;
  static inline std::map<std::string, int> totalOpenTimesSnapshot;
  static inline std::vector<std::string> pageStack;
  static inline double changedTime = 0.0;
  static inline double lastPageEnterTime = 0.0;
  static inline std::string lastPage;
};
