#pragma once

#include <functional>
#include <string>

#include "core/component_base.h"
#include "core/date_time.h"
#include "engine/object.h"
#include "engine/task.h"

namespace engine {
class Text;
}

// A countdown text to a point in time on the server clock or the device clock (UTC), written every 0.1 s
// of real time; at zero it writes "00:00" (or "00:00:00") and calls its action once.
//
// The countdown is a task of this component: it pauses while the object is inactive and starts again when
// the object is activated, so a timer in a hidden slot is right again as soon as it shows.
//
// Re-entry: an action that re-arms the timer to a time already reached (a refill that did not happen yet)
// does not fire the action again inside itself; the next tick looks again.
class ExpirationTimer : public ComponentBase {
 public:
  engine::Ref<engine::Text> timeText;

  // Stores the arguments, starts counting and writes the text at once (an end already reached calls the
  // action before this returns). `tid`: a text key with one placeholder that wraps the time.
  void Init(DateTime endTime, std::function<void()> onComplete, bool showHour = true, bool useServerTime = false,
            std::string tid = {});
  void UpdateTime();
  // Stops counting; the text keeps its last value.
  void StopTiming();
  bool IsRunning() const { return runFlag; }

  // "hh:mm:ss" with hours counting whole days too, or "mm:ss" with the minutes counting every whole minute;
  // the fractions of a second are dropped. 0 or less: all zeros.
  static std::string Format(double remainingSeconds, bool showHour);

 protected:
  void OnEnable() override;

 private:
  engine::Task Countdown();
  void StartCountdown();
  void Write(const std::string& time);

  DateTime endTime;
  std::function<void()> onComplete;
  bool runFlag = false;
  bool showHour = true;
  bool useServerTime = false;
  std::string tid;
  bool completing = false;
  engine::TaskHandle countdown;
};
