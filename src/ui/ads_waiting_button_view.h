#pragma once

#include <functional>

#include "core/mono_behaviour_base.h"
#include "engine/object.h"
#include "engine/task.h"

namespace engine {
class GameObject;
}

// The part of a video button that waits for a rewarded video: while it waits (up to WAIT_SECONDS)
// the loading mark replaces the video mark. The wait is a task of this component, so it ends
// unfinished with the button's screen.
class AdsWaitingButtonView : public MonoBehaviourBase {
 public:
  static constexpr double WAIT_SECONDS = 10.0;

  engine::Ref<engine::GameObject> adsGo;
  engine::Ref<engine::GameObject> loadingGo;

  // Shows a video when one is, or becomes within WAIT_SECONDS, available; onComplete runs only when
  // the video has been watched to its reward (the ad service may call it after this button is
  // gone: the caller's callback checks its own screen). A call while a wait runs does nothing;
  // no video in time shows the "TID_OUTADS" prompt.
  void CheckWaitShowAds(std::function<void()> onComplete);
  bool IsWaiting() const { return waiting.IsRunning(); }

 private:
  engine::Task Wait(std::function<void()> onComplete);
  void ShowMarks(bool loading);

  engine::TaskHandle waiting;
};
